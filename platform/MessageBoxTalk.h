#pragma once

#include "StorageContext.h"

#include <QString>

#include <functional>

class QWidget;

// Message boxes of the desktop. Around each box the owner's window leaves the
// topmost band (beforeBox) and returns to it afterwards (afterBox).
class TMessageBoxTalk : public TUserTalk
{
public:
    struct TCaptions
    {
        QString information = QStringLiteral("Information");
        QString error = QStringLiteral("Error");
        QString question = QStringLiteral("Confirmation");
    };

    TMessageBoxTalk() = default;
    explicit TMessageBoxTalk(TCaptions captions) : m_captions(std::move(captions)) {}

    void setParentWindow(QWidget* parent) { m_parent = parent; }
    void setTopmostHooks(std::function<void()> beforeBox, std::function<void()> afterBox)
    {
        m_beforeBox = std::move(beforeBox);
        m_afterBox = std::move(afterBox);
    }

    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    TAnswer askQuestion(const QString& text) override;
    bool askOkIgnore(const QString& text) override;

private:
    QWidget* m_parent = nullptr;
    TCaptions m_captions;
    std::function<void()> m_beforeBox;
    std::function<void()> m_afterBox;
};
