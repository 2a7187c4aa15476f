/*
 * Builds the editing toolbar. It holds no element: each button asks TEditCommands at click time
 * for toolbarTarget, which may be a text field or a line, or for toolbarTextField, and runs its
 * command on the result. No button takes the focus, so the edited element stays the target.
 * Signals from TEditCommands drive two buttons: one sets the copy-format check, the other enables
 * the picture button. The font colour control pairs an apply button with a thin strip that opens a
 * menu of named colours and a colour dialog, and an event filter catches right presses.
 */
#include "pages/EditToolbar.h"

#include "pages/EditCommands.h"

#include <QColorDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Language index 0 selects the German names, letters and hints.
constexpr int kGermanLanguageIndex = 0;

QIcon colorSwatch(const QColor& color)
{
    // A 14x14 fill with a one-pixel gray outline; drawRect(0, 0, 13, 13) covers pixels 0 to 13,
    // the whole pixmap's edge.
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

}  // namespace

TEditToolbar::TEditToolbar(TEditCommands& commands, int languageIndex, QWidget* parent)
    : QToolBar(parent), m_commands(commands)
{
    setObjectName(QStringLiteral("tlbEdit"));
    setWindowTitle(QStringLiteral("Edit"));
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    using TStyle = TextFormat::TStyle;
    // Both lambdas look up the target when the button is clicked, not when the toolbar is built,
    // so each click acts on whatever element is active then.
    const auto target = [this]() { return m_commands.toolbarTarget(); };
    const auto field = [this]() { return m_commands.toolbarTextField(); };
    const bool german = languageIndex == kGermanLanguageIndex;
    // Using this as the context object ends each connection when the toolbar is destroyed.
    const auto on = [this](QToolButton* button, auto slot) {
        connect(button, &QToolButton::clicked, this, slot);
    };

    on(addButton("tbnUndo", QStringLiteral("\u21B6"), QStringLiteral("Undo changes [CTRL +Z]")),
       [this, target]() { m_commands.undo(target()); });
    on(addButton("tbnRedo", QStringLiteral("\u21B7"), QStringLiteral("Redo changes")),
       [this, target]() { m_commands.redo(target()); });
    addSeparator();
    on(addButton("tbnCut", QStringLiteral("\u2702"), QStringLiteral("Cut selection [CTRL + X]")),
       [this, target]() { m_commands.cut(target()); });
    on(addButton("tbnCopy", QStringLiteral("C"), QStringLiteral("Copy selection [CTRL + C]")),
       [this, target]() { m_commands.copy(target()); });
    on(addButton("tbnPaste", QStringLiteral("P"), QStringLiteral("Paste from clipboard [CTRL + V]")),
       [this, target]() { m_commands.paste(target()); });
    on(addButton("tbnPasteTextOnly", QStringLiteral("T"), QStringLiteral("Paste as text only [CTRL + SHIFT + V]")),
       [this, target]() { m_commands.pasteTextOnly(target()); });
    addSeparator();
    // Takes the text-field target, so when only a line is active the command gets no field.
    on(addButton("tbnNormal", QStringLiteral("N"), QStringLiteral("Restore standard font [CTRL + N]")),
       [this, field]() { m_commands.restoreStandard(field()); });
    // Clicking runs copyFormatClick; the check then follows copyFormatArmedChanged, so the button
    // also shows the armed state when it changes elsewhere. A right press disarms through
    // eventFilter.
    m_copyFormatButton =
        addButton("tbnCopyFormat", QStringLiteral("\u2712"), QStringLiteral("Transfer Format from selected text to other text"));
    m_copyFormatButton->setCheckable(true);
    m_copyFormatButton->installEventFilter(this);
    connect(m_copyFormatButton, &QToolButton::clicked, this, [this]() { m_commands.copyFormatClick(); });
    connect(&m_commands, &TEditCommands::copyFormatArmedChanged, m_copyFormatButton, &QToolButton::setChecked);
    addSeparator();
    // The German style gives other object names ("tbnFett" for "tbnBold"); the key table below
    // lists both.
    QToolButton* bold = addButton(german ? "tbnFett" : "tbnBold", german ? QStringLiteral("F") : QStringLiteral("B"),
                                  german ? QStringLiteral("Fett [STRG + F]") : QStringLiteral("Bold [CTRL + B]"));
    // Each style button's caption is drawn in the style it toggles.
    QFont font = bold->font();
    font.setBold(true);
    bold->setFont(font);
    on(bold, [this, field]() { m_commands.toggleStyle(field(), TStyle::Bold); });
    QToolButton* italic =
        addButton(german ? "tbnKursiv" : "tbnItalic", german ? QStringLiteral("K") : QStringLiteral("I"),
                  german ? QStringLiteral("Kursiv [STRG + K]") : QStringLiteral("Italic [ALT + I, CTRL + K]"));
    font = italic->font();
    font.setItalic(true);
    italic->setFont(font);
    on(italic, [this, field]() { m_commands.toggleStyle(field(), TStyle::Italic); });
    QToolButton* underline = addButton("tbnUnderline", QStringLiteral("U"), QStringLiteral("Underline [CTRL + U]"));
    font = underline->font();
    font.setUnderline(true);
    underline->setFont(font);
    on(underline, [this, field]() { m_commands.toggleStyle(field(), TStyle::Underline); });
    QToolButton* strike =
        addButton(german ? "tbnDurchgestrichen" : "tbnStrike", QStringLiteral("S"),
                  german ? QStringLiteral("Durchgestrichen [STRG + D]") : QStringLiteral("Strike out [CTRL + D]"));
    font = strike->font();
    font.setStrikeOut(true);
    strike->setFont(font);
    on(strike, [this, field]() { m_commands.toggleStyle(field(), TStyle::Strike); });
    buildColorControl();
    addSeparator();
    // The date goes to toolbarTarget, so lines take it too, while the picture button only reaches
    // a text field.
    on(addButton("tbnInsertDate", QStringLiteral("\u2637"),
                 QStringLiteral("Inserts the date from the calendar into current field")),
       [this, target]() { m_commands.insertDate(target()); });
    QToolButton* picture = addButton("tbnInsertPicture", QStringLiteral("\u25A3"),
                                     QStringLiteral("Inserts an image into the current field"));
    on(picture, [this]() { m_commands.insertPicture(m_commands.toolbarTextField()); });
    // Only insertPictureEnabledChanged enables or disables the picture button; the toolbar never
    // does.
    connect(&m_commands, &TEditCommands::insertPictureEnabledChanged, picture, &QToolButton::setEnabled);
    addSeparator();
    on(addButton("tbnLeft", QStringLiteral("\u2261"), QStringLiteral("Left justify text")),
       [this, field]() { m_commands.alignLeft(field()); });
    on(addButton("tbnCenter", QStringLiteral("\u2263"), QStringLiteral("Center text")),
       [this, field]() { m_commands.alignCenter(field()); });
    on(addButton("tbnBullets", QStringLiteral("\u2022"), QStringLiteral("Insert Bullets [CTRL + SHIFT + L]")),
       [this, field]() { m_commands.toggleBullets(field()); });
    on(addButton("tbnIndent", QStringLiteral("\u21E5"), QStringLiteral("Indent [CTRL + TAB]")),
       [this, field]() { m_commands.indent(field()); });
    on(addButton("tbnUnindent", QStringLiteral("\u21E4"), QStringLiteral("Unindent [CTRL + SHIFT + TAB]")),
       [this, field]() { m_commands.unindent(field()); });
    addSeparator();
    // The size steps by one point up or down per click.
    on(addButton("tbnFontBigger", QStringLiteral("A+"), QStringLiteral("Increase font [CTRL + +]")),
       [this, field]() { m_commands.changeFontSize(field(), 1); });
    on(addButton("tbnFontSmaller", QStringLiteral("A\u2212"), QStringLiteral("Decrease Font [CTRL + -]")),
       [this, field]() { m_commands.changeFontSize(field(), -1); });
    addSeparator();
    on(addButton("tbnSort", QStringLiteral("\u21C5"), QStringLiteral("Sort alphabetical")),
       [this, field]() { m_commands.sortRichEdit(field()); });
    on(addButton("tbnSelectAll", QStringLiteral("\u25A4"), QStringLiteral("Select all [CTRL + A]")),
       [this, target]() { m_commands.selectAll(target()); });

    // A button whose hint names a key says which command the key runs.
    static const std::pair<const char*, const char*> kKeyCommands[] = {
        {"tbnUndo", "keyUndo"},           {"tbnCut", "keyCut"},
        {"tbnCopy", "keyCopy"},           {"tbnPaste", "keyPaste"},
        {"tbnPasteTextOnly", "keyPasteTextOnly"}, {"tbnNormal", "keyRestoreStandard"},
        {"tbnBold", "keyBold"},           {"tbnFett", "keyBold"},
        {"tbnItalic", "keyItalic"},       {"tbnKursiv", "keyItalic"},
        {"tbnUnderline", "keyUnderline"}, {"tbnStrike", "keyStrike"},
        {"tbnDurchgestrichen", "keyStrike"}, {"tbnBullets", "keyBullets"},
        {"tbnIndent", "keyIndent"},       {"tbnUnindent", "keyUnindent"},
        {"tbnFontBigger", "keyFontBigger"}, {"tbnFontSmaller", "keyFontSmaller"},
        {"tbnSelectAll", "keySelectAll"},
    };
    // findChild matches by object name, so entries whose button this language does not build are
    // skipped: a German toolbar finds "tbnFett" and gives it "keyBold", while "tbnBold" finds
    // nothing. Redo, copy format, date, picture, alignment and sort get no "command" property.
    for (const auto& [button, command] : kKeyCommands) {
        if (auto* found = findChild<QToolButton*>(QLatin1String(button)))
            found->setProperty("command", QLatin1String(command));
    }
}

QToolButton* TEditToolbar::addButton(const QString& name, const QString& text, const QString& hint)
{
    // Parented to the toolbar and added as its widget; the caller connects the returned button.
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

void TEditToolbar::buildColorControl()
{
    // The holder stacks the "A" apply button above a 6-pixel strip whose background shows the
    // current colour.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("pnlFontColor"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_fontColorButton = new QToolButton(holder);
    m_fontColorButton->setObjectName(QStringLiteral("tbnFontColor"));
    m_fontColorButton->setText(QStringLiteral("A"));
    m_fontColorButton->setToolTip(
        QStringLiteral("Click right mouse button to select font color, click left to apply color to selected text"));
    m_fontColorButton->setFocusPolicy(Qt::NoFocus);
    m_fontColorButton->setAutoRaise(true);
    m_fontColorButton->installEventFilter(this);
    // A left click applies the held colour to the current target without changing it; fromMenu is
    // false here, and also in chooseFontColor.
    connect(m_fontColorButton, &QToolButton::clicked, this,
            [this]() { m_commands.setFontColor(m_commands.toolbarTarget(), m_fontColor, false); });
    m_colorDropButton = new QToolButton(holder);
    m_colorDropButton->setObjectName(QStringLiteral("cbtFontColorDropDown"));
    m_colorDropButton->setFocusPolicy(Qt::NoFocus);
    m_colorDropButton->setFixedHeight(6);
    m_colorDropButton->setAutoRaise(true);
    m_colorDropButton->setToolTip(m_fontColorButton->toolTip());
    connect(m_colorDropButton, &QToolButton::clicked, this, &TEditToolbar::showColorDropDown);
    column->addWidget(m_fontColorButton);
    column->addWidget(m_colorDropButton);

    // The menu lists fontColors() in their order, each with a swatch.
    m_colorMenu = new QMenu(this);
    m_colorMenu->setObjectName(QStringLiteral("pmnFontColorPicker"));
    for (const TNamedColor& entry : fontColors()) {
        QString caption = QString::fromLatin1(entry.caption);
        // The '&' marks are removed from the toolbar menu's captions.
        QAction* action = m_colorMenu->addAction(colorSwatch(QColor(entry.rgb)), caption.remove(u'&'));
        const QColor color(entry.rgb);
        connect(action, &QAction::triggered, this, [this, color]() { chooseFontColor(color); });
    }
    m_colorMenu->addSeparator();
    QAction* other = m_colorMenu->addAction(QStringLiteral("&Other..."));
    other->setObjectName(QStringLiteral("mnuOtherColor"));
    connect(other, &QAction::triggered, this, &TEditToolbar::chooseOtherFontColor);
    addWidget(holder);
    // Paints the strip and the "A" in the starting colour before the first click.
    paintFontColorButton();
}

void TEditToolbar::paintFontColorButton()
{
    // The strip takes the colour through a style sheet and the "A" through its ButtonText palette
    // entry; both change together whenever the colour does.
    m_colorDropButton->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid gray; }")
                                         .arg(m_fontColor.name()));
    QPalette palette = m_fontColorButton->palette();
    palette.setColor(QPalette::ButtonText, m_fontColor);
    m_fontColorButton->setPalette(palette);
}

void TEditToolbar::chooseFontColor(const QColor& color)
{
    // QColorDialog::getColor gives an invalid colour when the dialog is cancelled; then the colour
    // and the text stay as they were.
    if (!color.isValid())
        return;
    m_fontColor = color;
    paintFontColorButton();
    // A chosen colour is stored, repainted and applied to the target at once.
    m_commands.setFontColor(m_commands.toolbarTarget(), m_fontColor, false);
}

void TEditToolbar::chooseOtherFontColor()
{
    chooseFontColor(QColorDialog::getColor(m_fontColor, window(), QString()));
}

void TEditToolbar::showColorDropDown()
{
    // Opens the menu just below the strip's bottom edge.
    m_colorMenu->popup(m_colorDropButton->mapToGlobal(QPoint(0, m_colorDropButton->height())));
}

bool TEditToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on the colour button opens the menu, and on the copy-format button it disarms;
    // returning true consumes the press, so neither button is pressed or clicked by it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (watched == m_fontColorButton) {
            showColorDropDown();
            return true;
        }
        if (watched == m_copyFormatButton) {
            m_commands.disarmCopyFormat();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
