#include "CodeView.h"

#include "CodeFont.h"
#include "base/Errors.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerpascal.h>

#include <QAccessible>
#include <QMouseEvent>
#include <QPalette>

#include <new>

namespace bitloom {

namespace {

// Style numbers of Scintilla's Visual Basic lexer ("vb"), for which QScintilla has no class.
enum VbStyle : int {
    VbDefault = 0,
    VbComment = 1,
    VbNumber = 2,
    VbKeyword = 3,
    VbString = 4,
    VbPreprocessor = 5,
    VbOperator = 6,
    VbIdentifier = 7,
    VbDate = 8,
    VbStringEol = 9,
    VbKeyword2 = 10,
    VbKeyword3 = 11,
    VbKeyword4 = 12,
};

// The lexer compares words in lower case.
const char* const kVbKeywords =
    "addhandler addressof alias and andalso as boolean byref byte byval call case catch cbool cbyte "
    "cchar cdate cdbl cdec char cint class clng cobj const continue csbyte cshort csng cstr ctype "
    "cuint culng cushort data date decimal declare default defint delegate dim directcast do double "
    "each else elseif end endif enum erase error event exit false finally for friend function get "
    "gettype global gosub goto handles if implements imports in inherits integer interface is isnot "
    "let lib like long loop me mod module mustinherit mustoverride mybase myclass namespace narrowing "
    "new next not nothing notinheritable notoverridable object of on operator option optional or "
    "orelse overloads overridable overrides paramarray partial private property protected public "
    "raiseevent readonly redim rem removehandler resume return sbyte select set shadows shared short "
    "single static step stop string structure sub synclock then throw to true try trycast typeof "
    "uinteger ulong ushort using variant wend when while widening with withevents writeonly xor";

// Lexers of the C family mark code switched off by the preprocessor with the style plus 64.
constexpr int kInactiveOffset = 64;

std::vector<StyleClass> withInactive(std::vector<StyleClass> active) {
    const std::size_t n = active.size();
    for (std::size_t i = 0; i < n; ++i)
        active.push_back({active[i].style + kInactiveOffset, active[i].tokenClass});
    return active;
}

QFont fontInPoints(const QFont& base, double points, const TokenLook& look) {
    QFont font(base.family());
    font.setPointSizeF(points);
    font.setFixedPitch(true);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    return font;
}

} // namespace

TokenLook tokenLook(TokenClass tokenClass, const QPalette& palette) {
    const QColor green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255), navy(0, 0, 128), black(0, 0, 0);
    switch (tokenClass) {
    case TokenClass::Comment:
        return {green, false, true};
    case TokenClass::Number:
        return {red};
    case TokenClass::String:
        return {blue};
    case TokenClass::Symbol:
        return {navy, true};
    case TokenClass::Reserved:
        return {blue, true};
    case TokenClass::Identifier:
        return {black};
    case TokenClass::Preprocessor:
        return {green};
    case TokenClass::Plain:
        break;
    }
    return {palette.color(QPalette::Active, QPalette::Text)};
}

const std::vector<StyleClass>& styleClasses(CodeLanguage language) {
    using C = QsciLexerCPP;
    using P = QsciLexerPascal;
    using T = TokenClass;
    static const std::vector<StyleClass> c = withInactive({
        {C::Default, T::Plain},
        {C::Comment, T::Comment},
        {C::CommentLine, T::Comment},
        {C::CommentDoc, T::Comment},
        {C::CommentLineDoc, T::Comment},
        {C::CommentDocKeyword, T::Comment},
        {C::CommentDocKeywordError, T::Comment},
        {C::PreProcessorComment, T::Comment},
        {C::PreProcessorCommentLineDoc, T::Comment},
        {C::TaskMarker, T::Comment},
        {C::Number, T::Number},
        {C::Keyword, T::Reserved},
        {C::KeywordSet2, T::Reserved},
        {C::DoubleQuotedString, T::String},
        {C::SingleQuotedString, T::String},
        {C::UnclosedString, T::String},
        {C::VerbatimString, T::String},
        {C::RawString, T::String},
        {C::TripleQuotedVerbatimString, T::String},
        {C::HashQuotedString, T::String},
        {C::Regex, T::String},
        {C::UserLiteral, T::String},
        {C::EscapeSequence, T::String},
        {C::PreProcessor, T::Preprocessor},
        {C::Operator, T::Symbol},
        {C::Identifier, T::Identifier},
        {C::UUID, T::Identifier},
        {C::GlobalClass, T::Identifier},
    });
    static const std::vector<StyleClass> pascal = {
        {P::Default, T::Plain},
        {P::Identifier, T::Identifier},
        {P::Comment, T::Comment},
        {P::CommentParenthesis, T::Comment},
        {P::CommentLine, T::Comment},
        {P::PreProcessor, T::Preprocessor},
        {P::PreProcessorParenthesis, T::Preprocessor},
        {P::Number, T::Number},
        {P::HexNumber, T::Number},
        {P::Keyword, T::Reserved},
        {P::SingleQuotedString, T::String},
        {P::UnclosedString, T::String},
        {P::Character, T::String},
        {P::Operator, T::Symbol},
        {P::Asm, T::Plain},
    };
    static const std::vector<StyleClass> basic = {
        {VbDefault, T::Plain},
        {VbComment, T::Comment},
        {VbNumber, T::Number},
        {VbDate, T::Number},
        {VbKeyword, T::Reserved},
        {VbKeyword2, T::Reserved},
        {VbKeyword3, T::Reserved},
        {VbKeyword4, T::Reserved},
        {VbString, T::String},
        {VbStringEol, T::String},
        {VbOperator, T::Symbol},
        {VbIdentifier, T::Identifier},
        {VbPreprocessor, T::Preprocessor},
    };
    switch (language) {
    case CodeLanguage::C:
        return c;
    case CodeLanguage::Pascal:
        return pascal;
    case CodeLanguage::Basic:
        break;
    }
    return basic;
}

CodeView::CodeView(CodeLanguage language, QWidget* parent)
    : QsciScintilla(parent)
    , language_(language) {
    setIndentationGuides(false);
    setEdgeMode(EdgeNone);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setFolding(NoFoldStyle);
    setBraceMatching(NoBraceMatch);
    setAutoCompletionSource(AcsNone);
    SendScintilla(SCI_SETMULTIPLESELECTION, 0UL);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    SendScintilla(SCI_SETCURSOR, static_cast<unsigned long>(SC_CURSORNORMAL));
    viewport()->setCursor(Qt::IBeamCursor);
    applyStyles();
    configureDocument(false);
    useColumnSelectionKeys();
    setReadOnly(true);
}

// What Scintilla keeps with the document rather than the view.
void CodeView::configureDocument(bool reattachLexer) {
    setUtf8(true);
    setEolMode(EolWindows);
    setTabWidth(kTabWidth);
    // Nothing is ever undone in a view that cannot be edited; keeping the replaced text would
    // double the memory of a large result.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    if (QsciLexer* lexerInUse = lexer()) {
        if (reattachLexer)
            setLexer(lexerInUse);
    } else {
        SendScintilla(SCI_SETLEXERLANGUAGE, 0UL, static_cast<const char*>("vb"));
        SendScintilla(SCI_SETKEYWORDS, 0UL, kVbKeywords);
    }
}

void CodeView::applyStyles() {
    const QPalette pal = palette();
    const QColor paper = pal.color(QPalette::Active, QPalette::Base);
    const QFont face = codeFont();
    const double points = pointsForPixels(kCodeFontPixels, logicalDpiY());
    const TokenLook plain = tokenLook(TokenClass::Plain, pal);

    if (language_ != CodeLanguage::Basic) {
        QsciLexer* lexer = nullptr;
        if (language_ == CodeLanguage::C)
            lexer = new QsciLexerCPP(this);
        else
            lexer = new QsciLexerPascal(this);
        lexer->setDefaultPaper(paper);
        lexer->setDefaultColor(plain.colour);
        lexer->setDefaultFont(fontInPoints(face, points, plain));
        lexer->setPaper(paper, -1);
        lexer->setColor(plain.colour, -1);
        lexer->setFont(fontInPoints(face, points, plain), -1);
        lexer->setEolFill(false, -1);
        for (const StyleClass& s : styleClasses(language_)) {
            const TokenLook look = tokenLook(s.tokenClass, pal);
            lexer->setColor(look.colour, s.style);
            lexer->setFont(fontInPoints(face, points, look), s.style);
        }
        setLexer(lexer);
    } else {
        // No lexer class: the default style is copied to every style, then each class is set.
        setFont(fontInPoints(face, points, plain));
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), plain.colour);
        SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), paper);
        SendScintilla(SCI_STYLECLEARALL);
        for (const StyleClass& s : styleClasses(language_)) {
            const TokenLook look = tokenLook(s.tokenClass, pal);
            const auto style = static_cast<unsigned long>(s.style);
            SendScintilla(SCI_STYLESETFORE, style, look.colour);
            SendScintilla(SCI_STYLESETBACK, style, paper);
            SendScintilla(SCI_STYLESETBOLD, style, static_cast<long>(look.bold));
            SendScintilla(SCI_STYLESETITALIC, style, static_cast<long>(look.italic));
        }
    }
}

void CodeView::useColumnSelectionKeys() {
    // Shift with the movement keys extends a block of columns, as the mouse does.
    const struct {
        int key;
        int command;
    } keys[] = {
        {SCK_DOWN, SCI_LINEDOWNRECTEXTEND}, {SCK_UP, SCI_LINEUPRECTEXTEND},
        {SCK_LEFT, SCI_CHARLEFTRECTEXTEND}, {SCK_RIGHT, SCI_CHARRIGHTRECTEXTEND},
        {SCK_HOME, SCI_VCHOMERECTEXTEND},   {SCK_END, SCI_LINEENDRECTEXTEND},
        {SCK_PRIOR, SCI_PAGEUPRECTEXTEND},  {SCK_NEXT, SCI_PAGEDOWNRECTEXTEND},
    };
    for (const auto& k : keys)
        SendScintilla(SCI_ASSIGNCMDKEY, static_cast<unsigned long>(k.key + (SCMOD_SHIFT << 16)),
                      static_cast<long>(k.command));
}

void CodeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QsciScintilla::mousePressEvent(event);
        return;
    }
    // Every drag selects a block of columns: QScintilla starts one when it sees its block
    // modifier (Control under X11 and Wayland, Alt elsewhere), so the press carries it.
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    const Qt::KeyboardModifier block = Qt::AltModifier;
#else
    const Qt::KeyboardModifier block = Qt::ControlModifier;
#endif
    QMouseEvent blockPress(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                           event->button(), event->buttons(), event->modifiers() | block,
                           event->pointingDevice());
    QsciScintilla::mousePressEvent(&blockPress);
    event->setAccepted(blockPress.isAccepted());
}

void CodeView::setCodeText(const std::string& crlfText) {
    std::size_t length = crlfText.size();
    // The last line's end closes it; it does not start an empty line after it.
    if (length >= 2 && crlfText[length - 2] == '\r' && crlfText[length - 1] == '\n')
        length -= 2;
    hasLines_ = false;
    setReadOnly(false);
    // However the replacement ends, the view is read-only again afterwards.
    struct ReadOnlyAgain {
        CodeView& view;
        ~ReadOnlyAgain() { view.setReadOnly(true); }
    } readOnlyAgain{*this};
    // No change notifications while the text goes in: QScintilla copies the whole insertion into
    // its change signal and converts it for the accessibility layer, which more than doubles the
    // time a large result takes. The view says once, afterwards, that its text changed.
    const auto eventMask = SendScintilla(SCI_GETMODEVENTMASK);
    struct NotifyAgain {
        CodeView& view;
        long mask;
        ~NotifyAgain() { view.SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask)); }
    } notifyAgain{*this, eventMask};
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_CLEARALL);
    // Scintilla lets a failed allocation out of an insertion half done, its buffers then no longer
    // to be trusted, or records it and leaves the text short. Either way the view starts over with
    // a new, empty document and reports the error, never showing part of the result as all of it.
    auto outOfMemory = [this, &crlfText]() {
        SendScintilla(SCI_SETSTATUS, static_cast<unsigned long>(SC_STATUS_OK));
        setDocument(QsciDocument());
        configureDocument(true);
        return OutOfMemoryError("Not enough memory to show the code (" + std::to_string(crlfText.size()) +
                                " bytes)");
    };
    try {
        if (length > 0)
            SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(length), crlfText.data());
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
    if (SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK)
        throw outOfMemory();
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0UL);
    hasLines_ = !crlfText.empty();
    emit textChanged();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&changed);
    }
}

QString CodeView::allText() const {
    const auto length = static_cast<qsizetype>(SendScintilla(SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(text, length);
}

QStringList CodeView::lines() const {
    if (!hasLines_)
        return {};
    return allText().split(QStringLiteral("\r\n"));
}

std::string CodeView::codeText() const {
    if (!hasLines_)
        return {};
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    std::string out;
    out.reserve(length + 2);
    out.append(text, length);
    out.append("\r\n");
    return out;
}

} // namespace bitloom
