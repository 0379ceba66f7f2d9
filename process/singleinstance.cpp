#include "process/singleinstance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr QByteArrayView kBringForward = "bring-forward\n";
constexpr int kAnswerWaitMs = 2000;

// Socket names are short and shared by every user of the machine: the store's path, hashed.
QString serverNameFor(const QString& storeFile)
{
    const QByteArray path = QFileInfo(storeFile).absoluteFilePath().toUtf8();
    return QStringLiteral("pelicorda-") +
           QString::fromLatin1(
               QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

SingleInstance::SingleInstance(const QString& storeFile, QObject* parent)
    : QObject(parent), lock(storeFile + QStringLiteral(".running")),
      serverName(serverNameFor(storeFile))
{
    lock.setStaleLockTime(0); // only a lock whose process has gone is stale
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(lock.fileName()).absolutePath()); // the first run has no folder yet
    if (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError)
            return true; // the lock cannot be made (a read-only folder): nothing is saved to fight
                         // over
        return false;
    }
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName); // left by a copy that crashed: the lock is ours now
    if (!server->listen(serverName))
        qWarning().noquote() << "A later copy can't reach this one:" << server->errorString();
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine(64) == kBringForward) {
                qInfo() << "Another copy was started: showing this one";
                emit bringForwardRequested();
            }
            socket->write("ok\n");
            socket->flush();
        });
    }
}

bool SingleInstance::bringForwardRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kAnswerWaitMs))
        return false;
    socket.write(kBringForward.data(), kBringForward.size());
    if (!socket.waitForBytesWritten(kAnswerWaitMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerWaitMs))
            return false;
    return socket.readLine(16) == "ok\n";
}

void SingleInstance::release()
{
    if (server)
        server->close();
    lock.unlock();
}
