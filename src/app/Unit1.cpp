#include "Unit1.h"

#include "About.h"
#include "Controls.h"
#include "ExportFilters.h"
#include "Guard.h"
#include "ImageLists.h"
#include "LayoutChoice.h"
#include "OpenArrayDialog.h"
#include "PictureDialog.h"
#include "ProgressStatus.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"
#include "base/Errors.h"
#include "base/OutputTarget.h"
#include "base/PosixFile.h"
#include "codegen/CodeFile.h"
#include "codegen/FileSink.h"
#include "codegen/WorkFolder.h"
#include "matrix/files/ImageImport.h"
#include "matrix/files/PictureExport.h"
#include "matrix/text/Fonts.h"
#include "matrix/view/MatrixView.h"
#include "output/CodeView.h"
#include "output/HexView.h"
#include "output/SentBytesModel.h"
#include "output/Unit2.h"
#include "output/serial/SerialSender.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace bitloom {

namespace {

// The toolbars' small gaps between groups of controls.
void addSpacer(QToolBar* bar, int width = 8) {
    auto* gap = new QWidget(bar);
    gap->setFixedWidth(width);
    bar->addWidget(gap);
}

QLabel* addLabel(QToolBar* bar, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, bar);
    label->setObjectName(QLatin1String(name));
    label->setContentsMargins(4, 0, 2, 0);
    bar->addWidget(label);
    return label;
}

QToolButton* addButton(QToolBar* bar, const char* name, const QString& tip, const QIcon& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setIcon(icon);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

QToolBar* makeToolbar(const char* name, QWidget* parent, int iconSize) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 2px; }"));
    return bar;
}

QLabel* makePane(const char* name, QWidget* parent, int width) {
    auto* pane = new QLabel(parent);
    pane->setObjectName(QLatin1String(name));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setContentsMargins(3, 0, 3, 0);
    if (width > 0)
        pane->setFixedWidth(width);
    return pane;
}

QScrollBar* makeOffsetBar(const char* name, Qt::Orientation orientation, QWidget* parent) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(TextRenderSettings::kMinOffset, TextRenderSettings::kMaxOffset);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setToolTip(QStringLiteral("0"));
    if (orientation == Qt::Horizontal)
        bar->setFixedHeight(17);
    else
        bar->setFixedWidth(17);
    return bar;
}

// The spin edits were laid out 47 pixels wide; Qt's spin box needs 16 more for its frame and arrows
// to show five digits at the window's 11-pixel font.
constexpr int kSpinWidth = 47 + 16;

SpinEdit* makeSpin(const char* name, QWidget* parent, int low, int high, int start, const QString& tip) {
    auto* spin = new SpinEdit(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    spin->setValue(start);
    spin->setToolTip(tip);
    spin->setFixedWidth(kSpinWidth);
    return spin;
}

// The layout field shows the preset's name (the name bitloom-cli's --layout takes); its list shows
// the titles whole. With the buttons at their own widths, the field and a gap are what the Code
// toolbar has room for at the window's smallest width, so the field goes without a label: its
// tooltip and accessible name say "Layout".
constexpr int kLayoutComboWidth = 74;
// The Text toolbar's gaps: a pixel narrower than the others', which keeps its last box, Auto Size,
// in view at the window's smallest width (the spin edits are wider than the 47 pixels designed).
constexpr int kTextGap = 7;

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , canvas_(matrix_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kMainCaption);
    codeFilePath_ = codeFilePath();
    createControls();
    wireHandlers();
    runGuarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The child widgets outlive this part of the form: one that loses the focus while they are
    // torn down must not reach a handler of a form that is already half destroyed.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QString TForm1::CodeFilePath() const {
    return codeFilePath_;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TForm1::createControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(createTextGroup());
    panelLayout->addWidget(createDisplayGroup(), 1);

    auto* Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(createCodeGroup());
    Splitter1->setStretchFactor(1, 1);
    constexpr int kPanelHeight = 260;
    Splitter1->setSizes({kPanelHeight, kClientSize.height() - kPanelHeight});
    layout->addWidget(Splitter1);
    setCentralWidget(central);

    createMenus();
    createStatusBar();

    QFont font(ensureDefaultTypeface());
    font.setPixelSize(11);
    setFont(font);
    setMinimumSize(kMinimumSize);
    setAcceptDrops(true);
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
}

QWidget* TForm1::createTextGroup() {
    RzGroupBox1 = new BannerGroupBox(QStringLiteral("Text"));
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setFixedHeight(47);
    auto* layout = new QVBoxLayout(RzGroupBox1);
    layout->setContentsMargins(2, BannerGroupBox::kBannerHeight + 1, 2, 0);
    RzToolbar1 = makeToolbar("RzToolbar1", RzGroupBox1, 16);
    layout->addWidget(RzToolbar1);
    QToolBar* bar = RzToolbar1;

    addLabel(bar, "RzLabel1", QStringLiteral("Text:"));
    RzEditText = new QLineEdit(QStringLiteral("Test"), bar);
    RzEditText->setObjectName(QStringLiteral("RzEditText"));
    RzEditText->setFixedWidth(210);
    bar->addWidget(RzEditText);
    addSpacer(bar, kTextGap);
    addLabel(bar, "RzLabel2", QStringLiteral("Font:"));
    RzFontComboBox1 = new FontComboBox(bar);
    RzFontComboBox1->setObjectName(QStringLiteral("RzFontComboBox1"));
    RzFontComboBox1->setToolTip(QStringLiteral("Select Font"));
    RzFontComboBox1->setFixedWidth(145);
    bar->addWidget(RzFontComboBox1);
    addSpacer(bar, kTextGap);
    RzToolButton1 = addButton(bar, "RzToolButton1", QStringLiteral("Bold"), {});
    RzToolButton2 = addButton(bar, "RzToolButton2", QStringLiteral("Italic"), {});
    RzToolButton3 = addButton(bar, "RzToolButton3", QStringLiteral("Underline"), {});
    setStyleButton(RzToolButton1, styleButtonImage(StyleButton::Bold, false));
    setStyleButton(RzToolButton2, styleButtonImage(StyleButton::Italic, false));
    setStyleButton(RzToolButton3, styleButtonImage(StyleButton::Underline, false));
    addSpacer(bar, kTextGap);
    addLabel(bar, "RzLabel3", QStringLiteral("Size:"));
    RzSpinFontSize = makeSpin("RzSpinFontSize", bar, TextRenderSettings::kMinFontSize,
                              TextRenderSettings::kMaxFontSize, 10, QStringLiteral("Font Size"));
    RzSpinFontSize->setTypingAllowed(false);
    bar->addWidget(RzSpinFontSize);
    addSpacer(bar, kTextGap);

    TextToBMP = new QAction(imageList1(ImageList1::TextToBitmap), QStringLiteral("Text To Bitmap"), this);
    TextToBMP->setObjectName(QStringLiteral("TextToBMP"));
    TextToBMP->setShortcut(Qt::Key_F4);
    TextToBMP->setShortcutContext(Qt::WindowShortcut);
    addAction(TextToBMP);
    RzToolButton17 = addButton(bar, "RzToolButton17", QStringLiteral("Text To Bitmap"), {});
    RzToolButton17->setDefaultAction(TextToBMP);
    addSpacer(bar);
    AutoSizeCheckBox = new QCheckBox(QStringLiteral("Auto Size"), bar);
    AutoSizeCheckBox->setObjectName(QStringLiteral("AutoSizeCheckBox"));
    bar->addWidget(AutoSizeCheckBox);
    return RzGroupBox1;
}

QWidget* TForm1::createDisplayGroup() {
    RzGroupBox2 = new BannerGroupBox(QStringLiteral("Display"));
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto* layout = new QVBoxLayout(RzGroupBox2);
    layout->setContentsMargins(2, BannerGroupBox::kBannerHeight + 1, 2, 2);
    layout->setSpacing(0);
    RzToolbar2 = makeToolbar("RzToolbar2", RzGroupBox2, 16);
    layout->addWidget(RzToolbar2);
    QToolBar* bar = RzToolbar2;

    addLabel(bar, "RzLabel4", QStringLiteral("X:"));
    RzSpinImageX = makeSpin("RzSpinImageX", bar, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide, 32,
                            QStringLiteral("Matrix Width"));
    bar->addWidget(RzSpinImageX);
    addLabel(bar, "RzLabel5", QStringLiteral("Y:"));
    RzSpinImageY = makeSpin("RzSpinImageY", bar, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide, 16,
                            QStringLiteral("Matrix Height"));
    bar->addWidget(RzSpinImageY);
    addSpacer(bar);
    RzToolButton4 =
        addButton(bar, "RzToolButton4", QStringLiteral("Zoom 100%"), imageList1(ImageList1::Zoom100));
    RzToolButton5 =
        addButton(bar, "RzToolButton5", QStringLiteral("Zoom Out"), imageList1(ImageList1::ZoomOut));
    RzToolButton6 =
        addButton(bar, "RzToolButton6", QStringLiteral("Zoom In"), imageList1(ImageList1::ZoomIn));
    RzToolButton9 =
        addButton(bar, "RzToolButton9", QStringLiteral("Show Grid"), imageList1(ImageList1::ShowGrid));
    RzToolButton8 = addButton(bar, "RzToolButton8", QStringLiteral("Invert"), imageList1(ImageList1::Invert));
    addSpacer(bar);
    RzToolButton10 = addButton(bar, "RzToolButton10", QStringLiteral("Open Image BMP"),
                               imageList1(ImageList1::OpenPicture));
    OpenArrayButton =
        addButton(bar, "OpenArrayButton", QStringLiteral("Open Array"), imageList1(ImageList1::OpenArray));
    SavePictureButton = addButton(bar, "SavePictureButton", QStringLiteral("Save Picture"),
                                  imageList1(ImageList1::SavePicture));
    RzToolButton7 = addButton(bar, "RzToolButton7", QStringLiteral("Clear"), imageList1(ImageList1::Clear));
    // Buttons of the view's object layer, which stays empty: never shown.
    for (const char* name : {"RzToolButton15", "RzToolButton16", "RzToolButton18"}) {
        auto* hidden = new QToolButton(bar);
        hidden->setObjectName(QLatin1String(name));
        hidden->hide();
    }
    bar->findChild<QToolButton*>(QStringLiteral("RzToolButton18"))->setToolTip(QStringLiteral("Edit"));
    addSpacer(bar);
    RzCheckH = new QCheckBox(QStringLiteral("Horisontal Flip"), bar);
    RzCheckH->setObjectName(QStringLiteral("RzCheckH"));
    bar->addWidget(RzCheckH);
    RzCheckV = new QCheckBox(QStringLiteral("Vertical Flip"), bar);
    RzCheckV->setObjectName(QStringLiteral("RzCheckV"));
    bar->addWidget(RzCheckV);

    // The matrix view between the two offset scroll bars.
    auto* RzPanel1 = new QWidget(RzGroupBox2);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* grid = new QGridLayout(RzPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    ScrollBar1 = makeOffsetBar("ScrollBar1", Qt::Horizontal, RzPanel1);
    ScrollBar2 = makeOffsetBar("ScrollBar2", Qt::Vertical, RzPanel1);
    ImageEnVect1 = new MatrixView(RzPanel1);
    ImageEnVect1->setObjectName(QStringLiteral("ImageEnVect1"));
    auto* viewFrame = new QWidget(RzPanel1);
    auto* viewLayout = new QVBoxLayout(viewFrame);
    viewLayout->setContentsMargins(3, 3, 3, 3);
    viewLayout->addWidget(ImageEnVect1);
    grid->addWidget(ScrollBar1, 0, 0, 1, 2);
    grid->addWidget(viewFrame, 1, 0);
    grid->addWidget(ScrollBar2, 1, 1);
    // Never shown: the generator copy's holder and the list of bytes sent.
    auto* Image1 = new QLabel(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    ListBox1 = new QListView(RzPanel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    sentBytes_ = new SentBytesModel(ListBox1);
    ListBox1->setModel(sentBytes_);
    ListBox1->hide();
    layout->addWidget(RzPanel1, 1);

    auto* RzStatusBar2 = new QStatusBar(RzGroupBox2);
    RzStatusBar2->setObjectName(QStringLiteral("RzStatusBar2"));
    RzStatusBar2->setSizeGripEnabled(false);
    RzStatusBar2->setFixedHeight(19);
    RzStatusPane5 = makePane("RzStatusPane5", RzStatusBar2, 100);
    RzStatusPane6 = makePane("RzStatusPane6", RzStatusBar2, 0);
    RzStatusBar2->addWidget(RzStatusPane5);
    RzStatusBar2->addWidget(RzStatusPane6);
    layout->addWidget(RzStatusBar2);
    return RzGroupBox2;
}

QWidget* TForm1::createCodeGroup() {
    RzGroupBox3 = new BannerGroupBox(QStringLiteral("Code"));
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    auto* layout = new QVBoxLayout(RzGroupBox3);
    layout->setContentsMargins(2, BannerGroupBox::kBannerHeight + 1, 2, 2);
    layout->setSpacing(0);
    RzToolbar3 = makeToolbar("RzToolbar3", RzGroupBox3, 24);
    RzToolbar3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(RzToolbar3);
    QToolBar* bar = RzToolbar3;

    MakeCode = new QAction(imageList2(ImageList2::Generate), QStringLiteral("Generate (F5)"), this);
    MakeCode->setObjectName(QStringLiteral("MakeCode"));
    MakeCode->setShortcut(Qt::Key_F5);
    MakeCode->setShortcutContext(Qt::WindowShortcut);
    addAction(MakeCode);
    RzToolButton11 = addButton(bar, "RzToolButton11", {}, {});
    RzToolButton11->setDefaultAction(MakeCode);
    RzToolButton11->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolButton11->setFixedWidth(120);
    addSpacer(bar);
    RzRadioButton1 = new QRadioButton(QStringLiteral("Rows"), bar);
    RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
    RzRadioButton1->setToolTip(QStringLiteral("Scan Mode Rows"));
    RzRadioButton1->setChecked(true);
    bar->addWidget(RzRadioButton1);
    RzRadioButton2 = new QRadioButton(QStringLiteral("Columns"), bar);
    RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
    RzRadioButton2->setToolTip(QStringLiteral("Scan Mode Columns"));
    bar->addWidget(RzRadioButton2);
    addSpacer(bar, 4);
    LayoutComboBox = new CompactComboBox(bar);
    LayoutComboBox->setObjectName(QStringLiteral("LayoutComboBox"));
    LayoutComboBox->setToolTip(QStringLiteral("Layout"));
    LayoutComboBox->setAccessibleName(QStringLiteral("Layout"));
    addLayoutPresets(LayoutComboBox);
    LayoutComboBox->setFixedWidth(kLayoutComboWidth);
    bar->addWidget(LayoutComboBox);
    addSpacer(bar);
    RzCheckBox2 = new QCheckBox(QStringLiteral("Hex"), bar);
    RzCheckBox2->setObjectName(QStringLiteral("RzCheckBox2"));
    RzCheckBox2->setChecked(true);
    bar->addWidget(RzCheckBox2);
    RzCheckBox1 = new QCheckBox(QStringLiteral("Comment"), bar);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox1->setChecked(true);
    bar->addWidget(RzCheckBox1);
    addSpacer(bar);
    RzToolButton12 = addButton(bar, "RzToolButton12", {}, imageList2(ImageList2::CopyAll));
    RzToolButton12->setText(QStringLiteral("&Copy All"));
    RzToolButton12->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolButton12->setFixedWidth(80);
    RzToolButton14 = addButton(bar, "RzToolButton14", {}, imageList2(ImageList2::Export));
    RzToolButton14->setText(QStringLiteral("&Export"));
    RzToolButton14->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolButton14->setFixedWidth(80);
    // Send: a drop-down button with its Config menu, usable on the Binary tab.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Config1 = PopupMenu1->addAction(imageList3(ImageList3::Config), QStringLiteral("Config"));
    Config1->setObjectName(QStringLiteral("Config1"));
    RzToolButton13 = new QToolButton(bar);
    RzToolButton13->setObjectName(QStringLiteral("RzToolButton13"));
    RzToolButton13->setText(QStringLiteral("Send"));
    RzToolButton13->setIcon(imageList2(ImageList2::Send));
    RzToolButton13->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolButton13->setPopupMode(QToolButton::MenuButtonPopup);
    RzToolButton13->setMenu(PopupMenu1);
    RzToolButton13->setFixedWidth(94);
    RzToolButton13->setAutoRaise(true);
    RzToolButton13->setEnabled(false);
    bar->addWidget(RzToolButton13);
    nrComm1 = new SerialSender(this);
    nrComm1->setObjectName(QStringLiteral("nrComm1"));

    RzPageControl1 = new QTabWidget(RzGroupBox3);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    // The bold caption marks the active tab.
    RzPageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    const struct {
        const char* page;
        const char* view;
        const char* caption;
        CodeLanguage language;
    } textTabs[] = {{"TabSheet1", "JvHLEditor1", "C - C++", CodeLanguage::C},
                    {"TabSheet2", "JvHLEditor2", "Pascal", CodeLanguage::Pascal},
                    {"TabSheet3", "JvHLEditor3", "Basic", CodeLanguage::Basic}};
    for (std::size_t i = 0; i < codeViews_.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(textTabs[i].page));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        codeViews_[i] = new CodeView(textTabs[i].language, page);
        codeViews_[i]->setObjectName(QLatin1String(textTabs[i].view));
        pageLayout->addWidget(codeViews_[i]);
        RzPageControl1->addTab(page, QLatin1String(textTabs[i].caption));
    }
    Memo1 = new MemoBuffer(RzPageControl1->widget(0));

    auto* TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    auto* binaryLayout = new QVBoxLayout(TabSheet5);
    binaryLayout->setContentsMargins(0, 0, 0, 0);
    binaryLayout->setSpacing(0);
    auto* RzCheckGroup1 = new BannerGroupBox(QStringLiteral("Binary Format:"), TabSheet5);
    RzCheckGroup1->setObjectName(QStringLiteral("RzCheckGroup1"));
    auto* items = new QGridLayout(RzCheckGroup1);
    items->setContentsMargins(8, BannerGroupBox::kBannerHeight + 2, 8, 4);
    binaryScanMode_ = new QCheckBox(QStringLiteral("Scan Mode"), RzCheckGroup1);
    binaryScanMode_->setObjectName(QStringLiteral("RzCheckGroup1Item0"));
    binarySize_ = new QCheckBox(QStringLiteral("Size"), RzCheckGroup1);
    binarySize_->setObjectName(QStringLiteral("RzCheckGroup1Item1"));
    items->addWidget(binaryScanMode_, 0, 0);
    items->addWidget(binarySize_, 0, 1);
    binaryLayout->addWidget(RzCheckGroup1);
    KHexEditor1 = new HexView(TabSheet5);
    KHexEditor1->setObjectName(QStringLiteral("KHexEditor1"));
    binaryLayout->addWidget(KHexEditor1, 1);
    RzPageControl1->addTab(TabSheet5, QStringLiteral("Binary"));
    RzPageControl1->setCurrentIndex(0);

    auto* pageFrame = new QWidget(RzGroupBox3);
    auto* pageFrameLayout = new QVBoxLayout(pageFrame);
    pageFrameLayout->setContentsMargins(3, 3, 3, 3);
    pageFrameLayout->addWidget(RzPageControl1);
    layout->addWidget(pageFrame, 1);
    return RzGroupBox3;
}

void TForm1::createMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = File1->addAction(imageList1(ImageList1::Exit), QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    QMenu* Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    About1 = Help1->addAction(imageList1(ImageList1::About), QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
}

void TForm1::createStatusBar() {
    QStatusBar* RzStatusBar1 = statusBar();
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(true);
    RzStatusBar1->setFixedHeight(19);
    RzStatusPane1 = makePane("RzStatusPane1", RzStatusBar1, 100);
    RzStatusPane2 = makePane("RzStatusPane2", RzStatusBar1, 0);
    RzProgressStatus1 = new ProgressStatus(RzStatusBar1);
    RzProgressStatus1->setFixedWidth(150);
    RzStatusPane4 = makePane("RzStatusPane4", RzStatusBar1, 30);
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzStatusPane2, 1);
    RzStatusBar1->addPermanentWidget(RzProgressStatus1);
    RzStatusBar1->addPermanentWidget(RzStatusPane4);
}

// Every control event to its handler, each through the error guard.
void TForm1::wireHandlers() {
    connect(TextToBMP, &QAction::triggered, this, guarded(this, &TForm1::TextToBMPExecute));
    connect(MakeCode, &QAction::triggered, this, guarded(this, &TForm1::MakeCodeExecute));

    const auto textChange = guarded(this, &TForm1::RzEditTextChange);
    connect(RzEditText, &QLineEdit::textChanged, this, textChange);
    connect(RzFontComboBox1, &QComboBox::currentTextChanged, this, textChange);
    connect(RzSpinFontSize, &QSpinBox::valueChanged, this, textChange);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, textChange);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, textChange);
    connect(RzCheckH, &QCheckBox::clicked, this, textChange);
    connect(RzCheckV, &QCheckBox::clicked, this, textChange);

    const auto sizeChange = guarded(this, &TForm1::RzSpinImageXChange);
    connect(RzSpinImageX, &QSpinBox::valueChanged, this, sizeChange);
    connect(RzSpinImageY, &QSpinBox::valueChanged, this, sizeChange);
    connect(RzSpinImageX, &SpinEdit::entered, this, guarded(this, &TForm1::RzSpinImageXEnter));
    connect(RzSpinImageX, &SpinEdit::exited, this, guarded(this, &TForm1::RzSpinImageXExit));
    connect(RzSpinImageY, &SpinEdit::entered, this, guarded(this, &TForm1::RzSpinImageYEnter));
    connect(RzSpinImageY, &SpinEdit::exited, this, guarded(this, &TForm1::RzSpinImageYExit));

    connect(RzToolButton1, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton1Click));
    connect(RzToolButton2, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton2Click));
    connect(RzToolButton3, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton3Click));
    connect(RzToolButton4, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton4Click));
    connect(RzToolButton5, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton5Click));
    connect(RzToolButton6, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton6Click));
    connect(RzToolButton7, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton7Click));
    connect(RzToolButton8, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton8Click));
    connect(RzToolButton9, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton9Click));

    connect(ImageEnVect1, &MatrixView::mousePressed, this, guarded(this, &TForm1::ImageEnVect1MouseDown));
    connect(ImageEnVect1, &MatrixView::mouseMoved, this, guarded(this, &TForm1::ImageEnVect1MouseMove));
    connect(ImageEnVect1, &MatrixView::mouseReleased, this, guarded(this, &TForm1::ImageEnVect1MouseUp));

    connect(RzPageControl1, &QTabWidget::currentChanged, this, guarded(this, &TForm1::RzPageControl1Change));
    connect(RzToolButton10, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton10Click));
    connect(OpenArrayButton, &QToolButton::clicked, this, guarded(this, &TForm1::OpenArrayButtonClick));
    connect(SavePictureButton, &QToolButton::clicked, this, guarded(this, &TForm1::SavePictureButtonClick));
    // A radio button picks its scan's classic layout when the user clicks it, and when it becomes
    // checked in any other way (the keyboard's arrows, a program).
    connect(RzRadioButton1, &QRadioButton::clicked, this, guarded(this, &TForm1::RzRadioButton1Click));
    connect(RzRadioButton2, &QRadioButton::clicked, this, guarded(this, &TForm1::RzRadioButton2Click));
    connect(RzRadioButton1, &QRadioButton::toggled, this, guarded([this](bool checked) {
                if (checked)
                    RzRadioButton1Click();
            }));
    connect(RzRadioButton2, &QRadioButton::toggled, this, guarded([this](bool checked) {
                if (checked)
                    RzRadioButton2Click();
            }));
    connect(LayoutComboBox, &QComboBox::currentIndexChanged, this,
            guarded(this, &TForm1::LayoutComboBoxChange));
    connect(RzToolButton12, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton12Click));
    connect(RzToolButton14, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton14Click));
    connect(RzToolButton13, &QToolButton::clicked, this, guarded(this, &TForm1::RzToolButton13Click));
    connect(Config1, &QAction::triggered, this, guarded(this, &TForm1::Config1Click));
    connect(nrComm1, &SerialSender::progress, this, guarded(this, &TForm1::nrComm1Progress));
    connect(nrComm1, &SerialSender::sent, this, guarded(this, &TForm1::nrComm1Sent));
    connect(nrComm1, &SerialSender::finished, this, guarded(this, &TForm1::nrComm1Finished));
    connect(Exit1, &QAction::triggered, this, guarded(this, &TForm1::Exit1Click));
    connect(About1, &QAction::triggered, this, guarded(this, &TForm1::About1Click));
}

// ---------------------------------------------------------------------------------------------
// Start-up and the window

void TForm1::FormCreate() {
    ensureWorkFolder();
    matrix_.Clear();
    ImageEnVect1->setGridVisible(true);
    matrix_.setPixelFormat(PixelFormat::pf1bit);
    matrix_.Fill(kWhite);
    matrix_.setSize(32, 16);
    ImageEnVect1->setBitmap(&matrix_);
    ImageEnVect1->setZoom(kStartZoom);
    {
        // Selecting the typeface is part of the set-up, not a change the user made.
        const QSignalBlocker quiet(RzFontComboBox1);
        RzFontComboBox1->setCurrentFont(QFont(ensureDefaultTypeface()));
    }
    TextToBMPExecute();
    RzStatusPane5->setText(pointerStatusText(0, 0));
    showSizeStatus();
    showOffsetStatus();
}

void TForm1::setVisible(bool visible) {
    // The window takes its place before it first appears, so it never jumps.
    if (visible && !placed_) {
        placed_ = true;
        runGuarded([this] { placeOnFirstShow(); });
    }
    QMainWindow::setVisible(visible);
}

QStringList TForm1::PlacementFiles() const {
    return placementFiles_.isEmpty() ? placementFiles() : placementFiles_;
}

void TForm1::placeOnFirstShow() {
    const WindowPlacement placement = readPlacement(PlacementFiles());
    if (placement.saved) {
        restorePlacement(*this, placement, screenGeometries());
        return;
    }
    // Centred on the desktop.
    if (const QScreen* screen = this->screen()) {
        QRect bounds = geometry();
        bounds.moveCenter(screen->availableGeometry().center());
        move(bounds.topLeft() - (geometry().topLeft() - pos()));
    }
}

// The close box: the placement is written, then the window closes and the program ends. A save
// that fails is shown and the window still closes.
void TForm1::closeEvent(QCloseEvent* event) {
    runGuarded([this] { savePlacement(PlacementFiles().first(), capturePlacement(*this)); });
    QMainWindow::closeEvent(event);
}

// File > Exit: ends the program without the closing step, so the placement is not saved.
void TForm1::Exit1Click() {
    QCoreApplication::exit(0);
}

// Help > About.
void TForm1::About1Click() {
    if (!aboutForm_)
        aboutForm_ = new TAboutForm(this);
    aboutForm_->showCentredOver(this);
}

// ---------------------------------------------------------------------------------------------
// Text rendering

TextRenderSettings TForm1::renderSettings() {
    TextRenderSettings s;
    s.text = RzEditText->text();
    s.fontName = RzFontComboBox1->FontName();
    s.fontSize = RzSpinFontSize->IntValue();
    s.bold = state_.BoldOn;
    s.italic = state_.ItalicOn;
    s.underline = state_.UnderlineOn;
    s.autoSize = AutoSizeCheckBox->isChecked();
    s.matrixWidth = RzSpinImageX->IntValue();
    s.matrixHeight = RzSpinImageY->IntValue();
    s.offsetX = ScrollBar1->value();
    s.offsetY = ScrollBar2->value();
    s.flipHorizontal = RzCheckH->isChecked();
    s.flipVertical = RzCheckV->isChecked();
    return s;
}

// "Text To Bitmap" (F4): renders; touches no status pane.
void TForm1::TextToBMPExecute() {
    ScrollBar1->setToolTip(QString::number(ScrollBar1->value()));
    ScrollBar2->setToolTip(QString::number(ScrollBar2->value()));
    const TextRenderSettings settings = renderSettings();
    const TextRenderResult result = renderText(canvas_, settings);
    // The size fields show the size the rendering chose; setting them starts no second rendering.
    if (settings.autoSize) {
        RzSpinImageX->setValueQuietly(result.width);
        RzSpinImageY->setValueQuietly(result.height);
    }
    ImageEnVect1->updateImage();
}

// Text, typeface, font size, offsets and flips.
void TForm1::RzEditTextChange() {
    showOffsetStatus();
    TextToBMPExecute();
    showSizeStatus();
}

// A size typed into the width or height field while it has the focus.
void TForm1::RzSpinImageXChange() {
    if (!state_.SizeEditActive)
        return;
    TextToBMPExecute();
    showSizeStatus();
}

void TForm1::RzSpinImageXEnter() {
    state_.SizeEditActive = true;
}

void TForm1::RzSpinImageXExit() {
    state_.SizeEditActive = false;
}

void TForm1::RzSpinImageYEnter() {
    state_.SizeEditActive = true;
}

void TForm1::RzSpinImageYExit() {
    state_.SizeEditActive = false;
}

void TForm1::setStyleButton(QToolButton* button, int image) {
    button->setIcon(imageList1(image));
    button->setProperty("image", image);
}

// Bold.
void TForm1::RzToolButton1Click() {
    state_.BoldOn = !state_.BoldOn;
    setStyleButton(RzToolButton1, styleButtonImage(StyleButton::Bold, state_.BoldOn));
    TextToBMPExecute();
}

// Italic.
void TForm1::RzToolButton2Click() {
    state_.ItalicOn = !state_.ItalicOn;
    setStyleButton(RzToolButton2, styleButtonImage(StyleButton::Italic, state_.ItalicOn));
    TextToBMPExecute();
}

// Underline.
void TForm1::RzToolButton3Click() {
    state_.UnderlineOn = !state_.UnderlineOn;
    setStyleButton(RzToolButton3, styleButtonImage(StyleButton::Underline, state_.UnderlineOn));
    TextToBMPExecute();
}

void TForm1::showSizeStatus() {
    RzStatusPane1->setText(sizeStatusText(RzSpinImageX->IntValue(), RzSpinImageY->IntValue()));
}

void TForm1::showOffsetStatus() {
    RzStatusPane6->setText(offsetStatusText(ScrollBar1->value(), ScrollBar2->value()));
}

// ---------------------------------------------------------------------------------------------
// The matrix view

void TForm1::setZoom(double zoom) {
    ImageEnVect1->setZoom(zoom);
    ImageEnVect1->setFocus(Qt::OtherFocusReason);
}

// Zoom 100%.
void TForm1::RzToolButton4Click() {
    setZoom(100);
}

// Zoom Out.
void TForm1::RzToolButton5Click() {
    setZoom(ImageEnVect1->zoom() - 20);
}

// Zoom In.
void TForm1::RzToolButton6Click() {
    setZoom(ImageEnVect1->zoom() + 20);
}

// Show Grid.
void TForm1::RzToolButton9Click() {
    ImageEnVect1->setGridVisible(!ImageEnVect1->gridVisible());
}

// Clear.
void TForm1::RzToolButton7Click() {
    matrix_.Clear();
    ImageEnVect1->updateImage();
}

// Invert.
void TForm1::RzToolButton8Click() {
    matrix_.Negative();
    ImageEnVect1->updateImage();
}

void TForm1::paintPixel(const QPoint& pixel) {
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= matrix_.Width() || pixel.y() >= matrix_.Height())
        return;
    matrix_.SetPixel(pixel.x(), pixel.y(), state_.DrawInk ? kBlack : kWhite);
    ImageEnVect1->updatePixel(pixel.x(), pixel.y());
}

void TForm1::ImageEnVect1MouseDown(Qt::MouseButton button, const QPoint& pos) {
    state_.Drawing = true;
    state_.DrawInk = button == Qt::LeftButton;
    paintPixel(ImageEnVect1->pixelAt(pos));
}

void TForm1::ImageEnVect1MouseMove(const QPoint& pos) {
    const QPoint pixel = ImageEnVect1->pixelAt(pos);
    RzStatusPane5->setText(pointerStatusText(pointerPaneIndex(pixel.x(), matrix_.Width()),
                                             pointerPaneIndex(pixel.y(), matrix_.Height())));
    if (state_.Drawing)
        paintPixel(pixel);
}

void TForm1::ImageEnVect1MouseUp(Qt::MouseButton, const QPoint&) {
    state_.Drawing = false;
}

// ---------------------------------------------------------------------------------------------
// Generate and the code tabs

GenerateSettings TForm1::generateSettings() const {
    GenerateSettings g;
    g.codeMode = static_cast<CodeMode>(RzPageControl1->currentIndex());
    g.layout = chosenLayout();
    g.comment = RzCheckBox1->isChecked();
    g.hex = RzCheckBox2->isChecked();
    g.recScanMode = binaryScanMode_->isChecked();
    g.recSize = binarySize_->isChecked();
    g.text = RzEditText->text();
    g.caption = windowTitle();
    return g;
}

// Generate (F5).
void TForm1::MakeCodeExecute() {
    const GenerateSettings settings = generateSettings();
    state_.CurrentCodeMode = settings.codeMode;
    state_.CurrentScanMode = settings.layout.scan;
    state_.CurrentLayout = settings.layout;
    const QDateTime when = generateTime_.isValid() ? generateTime_ : QDateTime::currentDateTime();
    CodeFile codeFile(QFile::encodeName(codeFilePath_).toStdString()); // Code.tmp, the window's sink

    // The matrix is converted before anything is written; the view shows it converted even when
    // writing fails.
    struct RepaintAfter {
        MatrixView* view;
        ~RepaintAfter() { view->updateImage(); }
    } repaint{ImageEnVect1};
    const GenerateResult result =
        makeCode(matrix_, generatorCopy_, settings, Memo1->buffer(), RzProgressStatus1, when, codeFile);
    if (result.codeMode == CodeMode::Binary) {
        if (result.codeFileWritten)
            KHexEditor1->loadFile(codeFilePath_);
        return;
    }
    codeViews_[std::size_t(result.codeMode)]->setCodeText(Memo1->str());
}

// The code tabs.
void TForm1::RzPageControl1Change(int index) {
    state_.CurrentCodeMode = static_cast<CodeMode>(index);
    enableSendButton();
}

// Send works on the Binary tab; while a send runs the button is its Stop, on every tab.
void TForm1::enableSendButton() {
    RzToolButton13->setEnabled(state_.CurrentCodeMode == CodeMode::Binary || nrComm1->isSending());
}

// ---------------------------------------------------------------------------------------------
// The layout choice and the scan radio buttons

Layout TForm1::chosenLayout() const {
    return layoutOf(LayoutComboBox);
}

void TForm1::chooseLayout(const Layout& layout) {
    selectLayout(LayoutComboBox, layout);
}

// Rows: the classic rows layout.
void TForm1::RzRadioButton1Click() {
    chooseLayout(Layout::classic(ScanMode::Rows));
}

// Columns: the classic columns layout.
void TForm1::RzRadioButton2Click() {
    chooseLayout(Layout::classic(ScanMode::Columns));
}

// The radio buttons show the chosen layout's scan; vertical pages check neither.
void TForm1::LayoutComboBoxChange() {
    const QSignalBlocker quietRows(RzRadioButton1);
    const QSignalBlocker quietColumns(RzRadioButton2);
    switch (scanRadioFor(chosenLayout())) {
    case ScanRadio::Rows:
        RzRadioButton1->setChecked(true);
        break;
    case ScanRadio::Columns:
        RzRadioButton2->setChecked(true);
        break;
    case ScanRadio::None:
        // Auto-exclusive buttons keep one checked; for this moment they are not exclusive.
        for (QRadioButton* radio : {RzRadioButton1, RzRadioButton2}) {
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Open Image BMP, Open Array, Save Picture, Copy All, Export

namespace {
constexpr const char* kNothingToExport = "Nothing to export yet: press Generate (F5) first.";
}

void TForm1::RzToolButton10Click() {
    const QString path = PictureDialog::choose(this);
    if (path.isEmpty())
        return;
    openPicture(path);
}

void TForm1::openPicture(const QString& path) {
    // Read first: a file that can't be read leaves matrix, panes, fields and zoom as they were.
    showOpenedMatrix(readPictureFile(path), path);
}

void TForm1::showOpenedMatrix(MatrixBitmap picture, const QString& path) {
    matrix_ = std::move(picture);
    RzStatusPane2->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // The fields show the picture's size. Setting them starts no rendering, even when one of them
    // has the focus: a rendering would draw the text over the picture just opened.
    RzSpinImageX->setValueQuietly(matrix_.Width());
    RzSpinImageY->setValueQuietly(matrix_.Height());
    ImageEnVect1->setZoom(100);
    ImageEnVect1->updateImage();
    ImageEnVect1->setFocus(Qt::OtherFocusReason);
}

void TForm1::OpenArrayButtonClick() {
    const QString path = OpenArrayDialog::chooseFile(this);
    if (path.isEmpty())
        return;
    openArray(path);
}

void TForm1::openArray(const QString& path) {
    const ArrayFile file = readArrayFile(path);
    OpenArrayDialog dialog(file, QFileInfo(path).fileName(),
                           {RzSpinImageX->IntValue(), RzSpinImageY->IntValue(), chosenLayout()}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Layout layout = dialog.layout();
    showOpenedMatrix(dialog.takePicture(), path);
    // Generate then writes the bytes that were read.
    chooseLayout(layout);
}

void TForm1::SavePictureButtonClick() {
    static const QStringList filters = {QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("X BitMap (*.xbm)"),
                                        QStringLiteral("Portable bitmap (*.pbm)")};
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setWindowTitle(QStringLiteral("Save Picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffixForFilter(filters.front()));
    // A name typed without an extension takes the one of the chosen filter.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(suffixForFilter(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePicture(dialog.selectedFiles().front());
}

void TForm1::savePicture(const QString& path) {
    writePictureFile(path, matrix_);
}

// A source or binary file dropped on the window opens as Open Array opens it, any other file as
// Open Image BMP opens a picture.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = event->mimeData()->urls().value(0).toLocalFile();
    event->acceptProposedAction();
    if (opensAsArray(path)) {
        // The dialog waits for the user; the drop is over first, so the dragging program isn't kept
        // waiting for it.
        QTimer::singleShot(0, this, guarded([this, path] { openArray(path); }));
        return;
    }
    runGuarded([&] { openPicture(path); });
}

// The code mode's view holds a Generate's text, or for Binary there is a code file (one an
// earlier run left counts).
bool TForm1::hasCode(CodeMode mode) const {
    if (isTextCode(mode))
        return !codeViews_[std::size_t(mode)]->codeText().empty();
    return fileStatus(QFile::encodeName(codeFilePath_).toStdString()).has_value();
}

// Copy All: the active text tab's every line, CR LF between lines; nothing on the Binary tab.
// Before the tab's first Generate the clipboard keeps what it holds.
void TForm1::RzToolButton12Click() {
    const int index = RzPageControl1->currentIndex();
    if (index < 0 || index >= int(codeViews_.size()))
        return;
    if (!hasCode(static_cast<CodeMode>(index)))
        throw Error("Nothing to copy yet: press Generate (F5) first.");
    CodeView* view = codeViews_[std::size_t(index)];
    view->selectAll();
    QGuiApplication::clipboard()->setText(view->allText());
}

// Export: the text of the code mode's view, or a copy of the code file, under a name the user
// picks. The file is replaced only when it is complete.
void TForm1::RzToolButton14Click() {
    // Said before the dialog, so no name is chosen for nothing.
    if (!hasCode(state_.CurrentCodeMode))
        throw Error(kNothingToExport);
    const ExportFilters filters = exportFilters(state_.CurrentCodeMode);
    QFileDialog SaveDialog1(this);
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setFileMode(QFileDialog::AnyFile);
    SaveDialog1.setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1.setNameFilters(qtNameFilters(filters.filterList));
    SaveDialog1.setDefaultSuffix(suffixOf(filters.defaultExtension));
    // A name typed without an extension takes the one of the chosen filter.
    connect(&SaveDialog1, &QFileDialog::filterSelected, &SaveDialog1,
            [&SaveDialog1, &filters](const QString& f) {
                const QString suffix = suffixForFilter(f);
                SaveDialog1.setDefaultSuffix(suffix.isEmpty() ? suffixOf(filters.defaultExtension) : suffix);
            });
    SaveDialog1.selectFile(QString());
    if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return;
    exportTo(state_.CurrentCodeMode, SaveDialog1.selectedFiles().front());
}

void TForm1::exportTo(CodeMode mode, const QString& path) {
    if (!hasCode(mode))
        throw Error(kNothingToExport);
    const OutputTarget target(QFile::encodeName(path).toStdString());
    if (isTextCode(mode)) {
        const std::string text = codeViews_[std::size_t(mode)]->codeText();
        target.write([&](PosixFile& file) { file.write(text.data(), text.size()); });
        return;
    }
    // The code file copied byte for byte.
    const std::string codeFile = QFile::encodeName(codeFilePath_).toStdString();
    copyFile(codeFile, target);
}

// ---------------------------------------------------------------------------------------------
// Send

namespace {
constexpr int kStatusMessageMs = 15000;
}

// Send: the code file to the serial port, framed by Begin and End when they are on. Pressed
// during a send, the button stops it.
void TForm1::RzToolButton13Click() {
    if (nrComm1->isSending()) {
        nrComm1->stop();
        return;
    }
    if (!QFileInfo::exists(codeFilePath_))
        return;
    sentBytes_->clear();
    statusBar()->clearMessage();
    const PortSettings settings = sendForm_ ? sendForm_->portSettings() : PortSettings::defaults();
    const std::optional<std::uint8_t> begin = sendForm_ ? sendForm_->beginByte() : std::nullopt;
    const std::optional<std::uint8_t> end = sendForm_ ? sendForm_->endByte() : std::nullopt;
    if (nrComm1->start(codeFilePath_, settings, begin, end))
        RzToolButton13->setText(QStringLiteral("Stop"));
}

// Send > Config.
void TForm1::Config1Click() {
    if (!sendForm_)
        sendForm_ = new TForm2(this);
    sendForm_->exec();
}

// The pane counts the last byte as its total, so it reaches 100 % with the last byte out.
void TForm1::nrComm1Progress(qint64 sent, qint64 total) {
    RzProgressStatus1->setTotalParts(total - 1);
    if (sent > 0)
        RzProgressStatus1->setPartsComplete(sent - 1);
}

void TForm1::nrComm1Sent(const QByteArray& bytes) {
    sentBytes_->append(bytes);
}

void TForm1::nrComm1Finished(bool ok, qint64 bytesSent, const QString& errorText) {
    RzToolButton13->setText(QStringLiteral("Send"));
    enableSendButton();
    if (!errorText.isEmpty())
        throw SerialError(errorText.toStdString());
    if (!ok)
        // For a while in place of the panes, which come back by themselves.
        statusBar()->showMessage(SerialSender::stoppedText(bytesSent, nrComm1->totalCount()),
                                 kStatusMessageMs);
}

} // namespace bitloom
