#pragma once

// A small HTTP server on this computer that plays the maker's web server for the update check:
// it answers every request with `body` (status 200), or, when slow, reads the request and never
// answers. It keeps the requests it saw.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace testsupport {

class VersionServer
{
public:
    explicit VersionServer(QByteArray body = "3.001", bool slow = false)
        : body(std::move(body)), slow(slow)
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    }
    const QList<QByteArray>& requests() const { return seen; }
    void setBody(QByteArray text) { body = std::move(text); }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            seen << request;
            request.clear();
            if (slow)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: "
                          "close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server;
    QByteArray body;
    bool slow;
    QByteArray request;
    QList<QByteArray> seen;
};

} // namespace testsupport
