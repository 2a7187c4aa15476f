/*
 * Shows information, error and question boxes with the configured captions and parent window. The
 * before-hook runs ahead of each box and the after-hook runs once it closes.
 */
#include "MessageBoxTalk.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Message texts carry Windows line breaks; a box shows them once.
QString boxText(const QString& text)
{
    // Works on a copy, so the caller's text keeps its CR LF breaks.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

}  // namespace

void TMessageBoxTalk::showInformation(const QString& text)
{
    if (m_beforeBox)
        m_beforeBox();
    QMessageBox::information(m_parent, m_captions.information, boxText(text));
    if (m_afterBox)
        m_afterBox();
}

void TMessageBoxTalk::showError(const QString& text)
{
    if (m_beforeBox)
        m_beforeBox();
    QMessageBox::critical(m_parent, m_captions.error, boxText(text));
    if (m_afterBox)
        m_afterBox();
}

bool TMessageBoxTalk::askOkIgnore(const QString& text)
{
    // Without an application object no box can be shown; false means the warning was not ignored.
    if (!qApp)
        return false;
    if (m_beforeBox)
        m_beforeBox();
    QMessageBox box(QMessageBox::Warning, m_captions.question, boxText(text), QMessageBox::Ok | QMessageBox::Ignore,
                    m_parent);
    box.setDefaultButton(QMessageBox::Ok);
    const int button = box.exec();
    if (m_afterBox)
        m_afterBox();
    // Only the Ignore button returns true; any other result returns false.
    return button == QMessageBox::Ignore;
}

TAnswer TMessageBoxTalk::askQuestion(const QString& text)
{
    // Failed tells callers that no box appeared, unlike No, which comes from the box.
    if (!qApp)
        return TAnswer::Failed;
    if (m_beforeBox)
        m_beforeBox();
    const auto button =
        QMessageBox::question(m_parent, m_captions.question, boxText(text), QMessageBox::Yes | QMessageBox::No);
    if (m_afterBox)
        m_afterBox();
    // Any button value other than Yes maps to No.
    return button == QMessageBox::Yes ? TAnswer::Yes : TAnswer::No;
}
