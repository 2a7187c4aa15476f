#pragma once

#include "StorageContext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A user who answers from a prepared list and whose boxes are recorded: used
// by the tests, and by the program when FV_SCRIPTED_TALK names a log file.
class TScriptedTalk : public TUserTalk
{
public:
    enum class TKind { Information, Error, Question, OkIgnore };

    // Answers are taken in order; when they run out every question is answered no.
    explicit TScriptedTalk(const QList<TAnswer>& answers = {}, const QString& logFile = QString());

    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    TAnswer askQuestion(const QString& text) override;
    // Takes the next answer too: yes (or "ignore" in a list) is Ignore.
    bool askOkIgnore(const QString& text) override;

    void queueAnswer(TAnswer answer) { m_answers.append(answer); }
    const QList<QPair<TKind, QString>>& boxes() const { return m_boxes; }
    QStringList texts(TKind kind) const;
    void clear() { m_boxes.clear(); }

    // "yes,no,failed,ignore,ok" -> answers
    static QList<TAnswer> parseAnswers(const QString& list);

private:
    void record(TKind kind, const QString& text);

    QList<TAnswer> m_answers;
    QList<QPair<TKind, QString>> m_boxes;
    QString m_logFile;
};
