#pragma once
// The main window Form1: the Text, Display and Code groups with their toolbars, the matrix view,
// the code tabs, both status bars and the menus. Every control keeps its designer name as its
// object name. Each control event calls one handler of TForm1 (connected in wireHandlers(), each
// through the error guard); a handler reads its controls and calls the core.

#include "codegen/Generate.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/text/Canvas.h"
#include "matrix/text/TextRender.h"

#include <QMainWindow>
#include <QStringList>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QRadioButton;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

namespace bitloom {

class BannerGroupBox;
class CodeView;
class FontComboBox;
class HexView;
class MatrixView;
class MemoBuffer;
class ProgressStatus;
class SentBytesModel;
class SerialSender;
class SpinEdit;
class TForm2;
class TAboutForm;

// The window's state that outlives a handler.
struct Unit1State {
    bool BoldOn = false;
    bool ItalicOn = false;
    bool UnderlineOn = false;
    bool SizeEditActive = false; // one of the two size fields has the input focus
    bool Drawing = false;        // a mouse button is held down in the matrix view
    bool DrawInk = false;        // the stroke paints ink (left button) or background
    CodeMode CurrentCodeMode = CodeMode::C;
    ScanMode CurrentScanMode = ScanMode::Rows;
    Layout CurrentLayout; // the layout of the last Generate
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The client area the window opens with, and the smallest the window may become.
    static constexpr QSize kClientSize{822, 675};
    static constexpr QSize kMinimumSize{750, 500};
    static constexpr double kStartZoom = 600;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MatrixBitmap& matrix() noexcept { return matrix_; }
    const MatrixBitmap& generatorCopy() const noexcept { return generatorCopy_; }
    const Unit1State& state() const noexcept { return state_; }
    // The About box shown by Help > About; the entry creates it after the main window.
    void setAboutForm(TAboutForm* form) { aboutForm_ = form; }
    // The Config dialog of Send; the entry creates it after the About box.
    void setSendForm(TForm2* form) { sendForm_ = form; }
    // The serial port Send feeds (tests watch its signals).
    SerialSender& serialPort() noexcept { return *nrComm1; }
    // Where binary output goes: the code file in the work folder.
    QString CodeFilePath() const;
    // Replaces the code file's place (tests).
    void setCodeFilePath(const QString& path) { codeFilePath_ = path; }
    // The settings files of the window placement: read in order, the first one written. Unset,
    // the file named after the executable (tests set their own).
    void setPlacementFiles(const QStringList& files) { placementFiles_ = files; }
    QStringList PlacementFiles() const;
    // The date line's time; unset, the present moment (tests fix it).
    void setGenerateTime(const QDateTime& when) { generateTime_ = when; }

    // Handlers, each named after its control and event.
    void FormCreate();
    void TextToBMPExecute();
    void MakeCodeExecute();
    void RzEditTextChange();
    void RzSpinImageXChange();
    void RzSpinImageXEnter();
    void RzSpinImageXExit();
    void RzSpinImageYEnter();
    void RzSpinImageYExit();
    void RzToolButton1Click(); // Bold
    void RzToolButton2Click(); // Italic
    void RzToolButton3Click(); // Underline
    void RzToolButton4Click(); // Zoom 100%
    void RzToolButton5Click(); // Zoom Out
    void RzToolButton6Click(); // Zoom In
    void RzToolButton7Click(); // Clear
    void RzToolButton8Click(); // Invert
    void RzToolButton9Click(); // Show Grid
    void ImageEnVect1MouseDown(Qt::MouseButton button, const QPoint& pos);
    void ImageEnVect1MouseMove(const QPoint& pos);
    void ImageEnVect1MouseUp(Qt::MouseButton button, const QPoint& pos);
    void RzPageControl1Change(int index);
    void RzToolButton10Click(); // Open Image BMP
    void OpenArrayButtonClick();
    void SavePictureButtonClick();
    void RzRadioButton1Click(); // Rows
    void RzRadioButton2Click(); // Columns
    void LayoutComboBoxChange();
    void RzToolButton12Click(); // Copy All
    void RzToolButton14Click(); // Export
    void RzToolButton13Click(); // Send
    void Config1Click();
    void nrComm1Progress(qint64 sent, qint64 total);
    void nrComm1Sent(const QByteArray& bytes);
    void nrComm1Finished(bool ok, qint64 bytesSent, const QString& errorText);
    void Exit1Click();
    void About1Click();

    void setVisible(bool visible) override;

    // Makes the picture in the file the matrix, as Open Image BMP does after its dialog (and as a
    // picture dropped on the window does). A file that can't be read changes nothing.
    void openPicture(const QString& path);
    // Reads the arrays of a source or binary file and shows the Open Array dialog for them; on OK
    // the array decoded becomes the matrix as a picture file does, and the Layout choice takes
    // the layout it was read in. A file that can't be read changes nothing.
    void openArray(const QString& path);
    // Writes the matrix as a picture in the format the file name's extension names (.bmp, .xbm,
    // .pbm); another extension is an error and nothing is written.
    void savePicture(const QString& path);
    // The Layout choice of the Code toolbar.
    Layout chosenLayout() const;
    // Writes what Export writes for the code mode into the file. Before the first Generate for
    // that code mode (no code file, for Binary) there is nothing to write: Error, and the file is
    // left as it is.
    void exportTo(CodeMode mode, const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    QWidget* createTextGroup();
    QWidget* createDisplayGroup();
    QWidget* createCodeGroup();
    void createMenus();
    void createStatusBar();
    void wireHandlers();

    TextRenderSettings renderSettings();
    GenerateSettings generateSettings() const;
    void paintPixel(const QPoint& pixel);
    void setStyleButton(QToolButton* button, int image);
    void setZoom(double zoom);
    void showSizeStatus();
    void showOffsetStatus();
    void showOpenedMatrix(MatrixBitmap picture, const QString& path);
    void chooseLayout(const Layout& layout);
    void placeOnFirstShow();
    void enableSendButton();
    bool hasCode(CodeMode mode) const;

    MatrixBitmap matrix_;
    MatrixBitmap generatorCopy_;
    Canvas canvas_;
    Unit1State state_;
    QString codeFilePath_;
    QDateTime generateTime_;
    TAboutForm* aboutForm_ = nullptr;
    TForm2* sendForm_ = nullptr;
    SerialSender* nrComm1 = nullptr;
    bool placed_ = false;
    QStringList placementFiles_;

    // Text group.
    BannerGroupBox* RzGroupBox1 = nullptr;
    QToolBar* RzToolbar1 = nullptr;
    QLineEdit* RzEditText = nullptr;
    FontComboBox* RzFontComboBox1 = nullptr;
    QToolButton* RzToolButton1 = nullptr;
    QToolButton* RzToolButton2 = nullptr;
    QToolButton* RzToolButton3 = nullptr;
    SpinEdit* RzSpinFontSize = nullptr;
    QToolButton* RzToolButton17 = nullptr;
    QCheckBox* AutoSizeCheckBox = nullptr;
    // Display group.
    BannerGroupBox* RzGroupBox2 = nullptr;
    QToolBar* RzToolbar2 = nullptr;
    SpinEdit* RzSpinImageX = nullptr;
    SpinEdit* RzSpinImageY = nullptr;
    QToolButton* RzToolButton4 = nullptr;
    QToolButton* RzToolButton5 = nullptr;
    QToolButton* RzToolButton6 = nullptr;
    QToolButton* RzToolButton9 = nullptr;
    QToolButton* RzToolButton8 = nullptr;
    QToolButton* RzToolButton10 = nullptr;
    QToolButton* OpenArrayButton = nullptr;
    QToolButton* SavePictureButton = nullptr;
    QToolButton* RzToolButton7 = nullptr;
    QCheckBox* RzCheckH = nullptr;
    QCheckBox* RzCheckV = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    MatrixView* ImageEnVect1 = nullptr;
    QLabel* RzStatusPane5 = nullptr;
    QLabel* RzStatusPane6 = nullptr;
    QListView* ListBox1 = nullptr; // the bytes sent, never shown
    SentBytesModel* sentBytes_ = nullptr;
    // Code group.
    BannerGroupBox* RzGroupBox3 = nullptr;
    QToolBar* RzToolbar3 = nullptr;
    QRadioButton* RzRadioButton1 = nullptr;
    QRadioButton* RzRadioButton2 = nullptr;
    QComboBox* LayoutComboBox = nullptr;
    QCheckBox* RzCheckBox1 = nullptr; // Comment
    QCheckBox* RzCheckBox2 = nullptr; // Hex
    QToolButton* RzToolButton11 = nullptr;
    QToolButton* RzToolButton12 = nullptr;
    QToolButton* RzToolButton13 = nullptr;
    QToolButton* RzToolButton14 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    std::array<CodeView*, 3> codeViews_{}; // JvHLEditor1..3
    QCheckBox* binaryScanMode_ = nullptr;  // RzCheckGroup1's items
    QCheckBox* binarySize_ = nullptr;
    HexView* KHexEditor1 = nullptr;
    MemoBuffer* Memo1 = nullptr;
    // Bottom status bar.
    QLabel* RzStatusPane1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;
    ProgressStatus* RzProgressStatus1 = nullptr;
    QLabel* RzStatusPane4 = nullptr;
    // Actions and menus.
    QAction* TextToBMP = nullptr;
    QAction* MakeCode = nullptr;
    QAction* Exit1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Config1 = nullptr;
};

} // namespace bitloom
