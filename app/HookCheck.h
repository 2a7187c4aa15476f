#pragma once

#include <QLatin1String>
#include <QStringList>

// Collects the names of the hooks a part needs and was not given: a hook
// left empty would do nothing without a word, which is a programming error.
class THookCheck
{
public:
    void operator()(bool set, const char* name)
    {
        if (!set)
            m_unset << QLatin1String(name);
    }
    const QStringList& unset() const { return m_unset; }

private:
    QStringList m_unset;
};
