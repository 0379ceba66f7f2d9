#pragma once

// Asks the maker's web server for the latest released version: one GET of "/version.php",
// answered by a version number as plain text (3.002, or 3.002b1 for a beta). Only the running
// version travels, in the User-Agent. The answer is outside input: anything but a short,
// well-formed version is a failure, never a crash. GUI thread only; at most one request is in
// flight.

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        NotYetRun = 0,
        Checking = 1,
        UpToDate = 2,
        UpdateAvailable = 3,
        Failed = 4
    };

    static constexpr int kTimeoutMs = 10000;
    static constexpr int kMaxReplyBytes = 64;
    // `server` is the site's address, e.g. https://pelicorda.app. Plain HTTP is only taken for
    // this computer's own address; any other server must speak TLS.
    explicit UpdateChecker(const QUrl& server, QObject* parent = nullptr);

    void check();
    void setServer(const QUrl& address) { server = address; }
    Status status() const { return state; }
    // The latest version in its stored form, once a check has succeeded.
    QString latestVersion() const { return latest; }
    QUrl endpoint() const;
    QUrl downloadPage() const;
    QString serverName() const { return server.host(); }
    // Tests shorten the wait for a server that does not answer.
    void setTimeoutMs(int ms) { timeoutMs = ms; }

signals:
    void finished();

private:
    void onReply(QNetworkReply* reply);
    void fail(const QString& why);

    QUrl server;
    QNetworkAccessManager* network = nullptr;
    Status state = Status::NotYetRun;
    QString latest;
    int timeoutMs = kTimeoutMs;
};
