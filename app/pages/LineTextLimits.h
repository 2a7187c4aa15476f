#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// What a title or description line can hold: its text is stored as one value
// of a line of the category file, in code page 1252.
namespace LineTextLimits {

inline constexpr int kMaxLineTextLength = 252;

QString textFieldFullText();
// The reason text cannot be stored, or empty when it can; what names the
// kind of line in the reason.
QString whyNotStorable(const QString& text, const QString& what = QStringLiteral("a title or description line"));

// Gives the line its maximum length and a validator that refuses what cannot
// be stored, with a notice beside the line instead of a box per key.
void applyTo(QLineEdit* edit, const QString& what = QStringLiteral("a title or description line"));

}  // namespace LineTextLimits

class TLineTextValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TLineTextValidator(QLineEdit* edit, const QString& what = QStringLiteral("a title or description line"));
    State validate(QString& input, int& position) const override;

Q_SIGNALS:
    void refused(const QString& reason) const;

private:
    QLineEdit* m_edit;
    QString m_what;
};
