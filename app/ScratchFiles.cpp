/*
 * Forms and caches the names of the run's scratch files in the data folder. Each getter builds its
 * name through formName once, and deleteAll removes those cached files that still exist.
 */
#include "ScratchFiles.h"

#include "GeneralHelperLibrary.h"

#include <QFile>

TScratchFiles::TScratchFiles(const QString& dataFolder, TFailureReport report)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_report(std::move(report))
{
}

QString TScratchFiles::formName(QString& cache, const QString& prefix, const QString& ending,
                                const QString& fallback, const QString& routine)
{
    if (!cache.isEmpty())
        return cache;
    const QString guid = createGuidString();
    // With no GUID the fixed fallback name is used and the report gets the routine's name, e.g.
    // Rename.tmp from GetRenameFileName.
    if (guid.isEmpty()) {
        cache = m_dataFolder + fallback;
        if (m_report)
            m_report(routine);
    } else {
        cache = m_dataFolder + prefix + u'_' + guid + ending;
    }
    return cache;
}

QString TScratchFiles::GetRenameFileName()
{
    return formName(m_rename, QStringLiteral("Rename"), QStringLiteral(".tmp"), QStringLiteral("Rename.tmp"),
                    QStringLiteral("GetRenameFileName"));
}

void TScratchFiles::keepRenameFile(const QString& keptFile)
{
    m_kept.append(keptFile);
    // Clearing the cache makes the next GetRenameFileName form a new name, so deleteAll no longer
    // touches the kept file.
    m_rename.clear();
}

QString TScratchFiles::GetOutListFileName()
{
    return formName(m_outList, QStringLiteral("OutList"), QStringLiteral(".m3u"), QStringLiteral("OutList.m3u"),
                    QStringLiteral("GetOutListFileName"));
}

QString TScratchFiles::GetOutTextFileName()
{
    return formName(m_outText, QStringLiteral("OutText"), QStringLiteral(".tmp"), QStringLiteral("OutText.tmp"),
                    QStringLiteral("GetOutTextFileName"));
}

bool TScratchFiles::deleteAll()
{
    bool ok = true;
    for (const QString* name : {&m_rename, &m_outList, &m_outText}) {
        // A missing file counts as deleted; only a failed removal makes the result false.
        if (!name->isEmpty() && QFile::exists(*name) && !QFile::remove(*name))
            ok = false;
    }
    return ok;
}
