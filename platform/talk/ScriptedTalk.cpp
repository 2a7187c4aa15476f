/*
 * Plays the user's side of the dialog interface without a screen. Every box is appended to m_boxes
 * with its kind and, when a log file is named, also written there as one line. Questions consume
 * the queued answers front to back. texts() filters the record by kind, and parseAnswers() turns a
 * comma list into answers.
 */
#include "ScriptedTalk.h"

#include <QFile>

TScriptedTalk::TScriptedTalk(const QList<TAnswer>& answers, const QString& logFile)
    : m_answers(answers), m_logFile(logFile)
{
}

void TScriptedTalk::showInformation(const QString& text)
{
    record(TKind::Information, text);
}

void TScriptedTalk::showError(const QString& text)
{
    record(TKind::Error, text);
}

TAnswer TScriptedTalk::askQuestion(const QString& text)
{
    record(TKind::Question, text);
    // Given the answers {Yes}, the first question gets Yes and every later question gets No.
    return m_answers.isEmpty() ? TAnswer::No : m_answers.takeFirst();
}

bool TScriptedTalk::askOkIgnore(const QString& text)
{
    record(TKind::OkIgnore, text);
    // Failed, No, or an empty list all count as not ignoring.
    return !m_answers.isEmpty() && m_answers.takeFirst() == TAnswer::Yes;
}

QStringList TScriptedTalk::texts(TKind kind) const
{
    QStringList result;
    for (const auto& box : m_boxes) {
        if (box.first == kind)
            result.append(box.second);
    }
    return result;
}

QList<TAnswer> TScriptedTalk::parseAnswers(const QString& list)
{
    QList<TAnswer> answers;
    for (const QString& word : list.split(u',', Qt::SkipEmptyParts)) {
        const QString w = word.trimmed().toLower();
        // Unknown words such as "ok" become No.
        answers.append(w == QLatin1String("yes") || w == QLatin1String("ignore") ? TAnswer::Yes
                       : w == QLatin1String("failed") ? TAnswer::Failed
                                                     : TAnswer::No);
    }
    return answers;
}

void TScriptedTalk::record(TKind kind, const QString& text)
{
    m_boxes.append({kind, text});
    if (m_logFile.isEmpty())
        return;
    // Indexed by the enum's value, so these names must stay in TKind's order.
    static const char* const kNames[] = {"information", "error", "question", "ok-ignore"};
    QFile log(m_logFile);
    // The file is opened per box in append mode, so earlier lines are kept, and it closes when log
    // goes out of scope.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString flat = text;
        // Only "\r\n" pairs become a literal backslash-n; that keeps each of this program's
        // multi-line texts on one log line.
        flat.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        log.write(QByteArray(kNames[int(kind)]) + ": " + flat.toUtf8() + '\n');
    }
}
