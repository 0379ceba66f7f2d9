#pragma once

// One running copy per settings store. Two copies at once would each save the store when they
// close, the last one over the other's changes. The first copy holds a lock beside the store and
// listens on a local socket named after it; a later copy finds the lock taken, can ask the first
// to bring its window forward, and ends without saving anything.

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& storeFile, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other copy runs: this one then holds the store and listens for later copies.
    bool claim();
    // Asks the running copy to show its window; false when it did not answer.
    bool bringForwardRunningCopy();
    // Lets the next copy start as the first, for a restart.
    void release();

signals:
    // A later copy asked this one to come forward.
    void bringForwardRequested();

private:
    void onConnection();

    QLockFile lock;
    QString serverName;
    QLocalServer* server = nullptr;
};
