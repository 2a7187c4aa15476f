/*
 * Decides whether text can be stored in a title or description line, and enforces that on
 * QLineEdits. whyNotStorable returns the first reason found, checking in order the length, the
 * quote-blank-less-than sequence, then each character. TLineTextValidator wraps that check and
 * emits refused with the reason. applyTo connects refused to a tooltip shown just under the line.
 */
#include "pages/LineTextLimits.h"

#include "CodePage1252.h"

#include <QLineEdit>
#include <QToolTip>

namespace LineTextLimits {

QString textFieldFullText()
{
    return QStringLiteral("Textfield is full! Delete some lines or use another one!");
}

QString whyNotStorable(const QString& text, const QString& what)
{
    // Length is checked first, so an overlong text reports only its length even if it also holds
    // bad characters.
    if (text.size() > kMaxLineTextLength)
        return QStringLiteral("%1 characters are too many: at most %2 can be stored in %3.")
            .arg(text.size())
            .arg(kMaxLineTextLength)
            .arg(what);
    // The value of a file line ends at the first quote, blank, less-than.
    if (text.contains(QLatin1String("\" <"))) {
        QString reason = what + QStringLiteral(" cannot hold a quote followed by a blank and \"<\".");
        // what normally starts in lower case, and here it opens the sentence, so its first letter
        // is raised.
        reason[0] = reason[0].toUpper();
        return reason;
    }
    for (const QChar c : text) {
        // A character passes only if it is not a control code below 0x20 and survives an encode
        // and decode through code page 1252 unchanged. The first failing character is the one
        // named.
        if (c.unicode() < 0x20 || CodePage1252::decode(CodePage1252::encode(QString(c))) != QString(c))
            return QStringLiteral("The character \"%1\" cannot be stored in %2.").arg(c).arg(what);
    }
    return QString();
}

void applyTo(QLineEdit* edit, const QString& what)
{
    if (!edit)
        return;
    edit->setMaxLength(kMaxLineTextLength);
    // The validator is parented to the edit, so it is destroyed with the line.
    auto* validator = new TLineTextValidator(edit, what);
    edit->setValidator(validator);
    QObject::connect(validator, &TLineTextValidator::refused, edit, [edit](const QString& reason) {
        // The notice appears only for a visible line, at its bottom-left corner.
        if (edit->isVisible())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), reason, edit);
    });
}

}  // namespace LineTextLimits

TLineTextValidator::TLineTextValidator(QLineEdit* edit, const QString& what)
    : QValidator(edit), m_edit(edit), m_what(what)
{
}

QValidator::State TLineTextValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position);
    const QString reason = LineTextLimits::whyNotStorable(input, m_what);
    if (reason.isEmpty())
        return Acceptable;
    // refused is emitted on every rejected edit. Invalid makes QLineEdit discard that edit, so the
    // line keeps its previous text.
    Q_EMIT refused(reason);
    return Invalid;
}
