#include "pages/LineTextLimits.h"

#include "CodePage1252.h"

#include <QLineEdit>
#include <QToolTip>

namespace LineTextLimits {

QString textFieldFullText()
{
    return QStringLiteral("Textfield is full! Delete some lines or use another one!");
}

QString whyNotStorable(const QString& text)
{
    // The value of a file line ends at the first quote, blank, less-than.
    if (text.contains(QLatin1String("\" <")))
        return QStringLiteral("A title or description line cannot hold a quote followed by a blank and \"<\".");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || CodePage1252::decode(CodePage1252::encode(QString(c))) != QString(c))
            return QStringLiteral("The character \"%1\" cannot be stored in a title or description line.").arg(c);
    }
    return QString();
}

void applyTo(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setMaxLength(kMaxLineTextLength);
    auto* validator = new TLineTextValidator(edit);
    edit->setValidator(validator);
    QObject::connect(validator, &TLineTextValidator::refused, edit, [edit](const QString& reason) {
        if (edit->isVisible())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), reason, edit);
    });
}

}  // namespace LineTextLimits

TLineTextValidator::TLineTextValidator(QLineEdit* edit) : QValidator(edit), m_edit(edit) {}

QValidator::State TLineTextValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position);
    const QString reason = LineTextLimits::whyNotStorable(input);
    if (reason.isEmpty())
        return Acceptable;
    Q_EMIT refused(reason);
    return Invalid;
}
