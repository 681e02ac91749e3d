#pragma once
// A folder anyone may write, sticky as /tmp is ("tmp", 1777), in which another user (nobody,
// 65534) linked "theirs" to a folder of this user's ("mine"): whatever is saved under a name
// through that link must make nothing where it leads. Giving a link to another user needs root:
// Made() is false elsewhere.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class TStrangersLink {
public:
    TStrangersLink()
    {
        const QByteArray tmp = QFile::encodeName(Path(QStringLiteral("tmp")));
        const QByteArray mine = QFile::encodeName(Mine());
        const QByteArray theirs = tmp + "/theirs";
        m_made = ::geteuid() == 0 && m_dir.isValid() && ::mkdir(tmp.constData(), 0700) == 0
                 && ::chmod(tmp.constData(), 01777) == 0 && ::mkdir(mine.constData(), 0700) == 0
                 && ::symlink(mine.constData(), theirs.constData()) == 0
                 && ::lchown(theirs.constData(), 65534, 65534) == 0;
    }

    bool Made() const { return m_made; }
    // name under the fixture's folder.
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The folder the link leads to.
    QString Mine() const { return Path(QStringLiteral("mine")); }
    // name reached through the stranger's link.
    QString Through(const QString& name) const { return Path(QStringLiteral("tmp/theirs/") + name); }

private:
    QTemporaryDir m_dir;
    bool m_made = false;
};
