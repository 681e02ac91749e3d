#pragma once
// A program folder of the test's own holding empty help pages for the given topics, and the
// help pages opened while it lives (nothing is shown).

#include "platform/Context.h"
#include "platform/Help.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <initializer_list>

class TScopedHelpPages {
public:
    explicit TScopedHelpPages(std::initializer_list<int> topics)
    {
        Ctx().ProgramFolder = m_dir.path() + u'/';
        QDir(m_dir.path()).mkpath(QStringLiteral("help"));
        for (const int topic : topics) {
            QFile page(m_dir.filePath(QStringLiteral("help/%1.html").arg(topic)));
            page.open(QIODevice::WriteOnly);
        }
        SetUrlOpenerForTesting([this](const QUrl& url) {
            Opened << url;
            return true;
        });
    }
    ~TScopedHelpPages() { SetUrlOpenerForTesting({}); }
    TScopedHelpPages(const TScopedHelpPages&) = delete;
    TScopedHelpPages& operator=(const TScopedHelpPages&) = delete;

    QList<QUrl> Opened;

private:
    QTemporaryDir m_dir;
};
