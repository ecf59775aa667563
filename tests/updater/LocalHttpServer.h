#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: each path answers with a fixed
// status, headers and body; a body may stop half-way and hang (for cancelling) or be cut by
// closing the connection. Records the paths asked for. GUI thread.
//
// Over https (Https) it shows a certificate for 127.0.0.1 made for this run with openssl, which
// it adds to the process's trusted authorities: the updater checks it as it checks any other.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

class LocalHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // >= 0: send this many bytes of the body, then keep the connection open without more.
        qsizetype stallAfter = -1;
        // >= 0: send this many bytes of the body, then close the connection (a cut transfer).
        qsizetype cutAfter = -1;
        // false: no Content-Length; the end of the connection ends the body.
        bool sendLength = true;
    };

    enum Scheme { Http, Https };

    explicit LocalHttpServer(Scheme scheme = Http) : server_(scheme == Https) {
        if (scheme == Https && !server_.trust()) return; // url() then names no server
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(server_.tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(server_.serverPort())
                        .arg(path));
    }
    bool isListening() const { return server_.isListening(); }
    void set(const QString& path, Response r) { routes_.insert(path, std::move(r)); }
    void set(const QString& path, const QByteArray& body) { set(path, Response{200, body, {}, -1}); }
    void redirect(const QString& path, const QString& to) {
        set(path, Response{302, "moved", {{"Location", to.toUtf8()}}, -1});
    }
    // The first of `hops` redirects, each to the next and the last to path.
    QUrl redirectChain(const QString& path, int hops) {
        QString next = path;
        for (int i = hops; i >= 1; --i) {
            const QString hop = QStringLiteral("/hop%1%2").arg(i).arg(path);
            redirect(hop, url(next).toString());
            next = hop;
        }
        return url(next);
    }
    const QStringList& requests() const { return requests_; }
    // Open connections that wait in a stalled body.
    int stalled() const { return stalled_; }

private:
    void onRead(QTcpSocket* s) {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.clear();
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        requests_ << path;
        const Response r = routes_.value(path, Response{404, "<html>not here</html>", {}, -1});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Answer\r\n";
        if (r.sendLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        for (const auto& h : r.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (r.stallAfter >= 0) {
            // In two pieces, the second a moment later: a client reports progress at most every
            // 100 ms, so a body that came at once would be reported only at its end.
            const qsizetype half = r.stallAfter / 2;
            s->write(head + "\r\n" + r.body.left(half));
            QPointer<QTcpSocket> later(s);
            QTimer::singleShot(300, this, [later, rest = r.body.mid(half, r.stallAfter - half)] {
                if (later) later->write(rest);
            });
            ++stalled_;
            connect(s, &QTcpSocket::disconnected, this, [this] { --stalled_; });
            return;
        }
        s->write(head + "Connection: close\r\n\r\n" + (r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body));
        connect(s, &QTcpSocket::bytesWritten, s, [s] {
            if (s->bytesToWrite() == 0) s->disconnectFromHost();
        });
    }

    // Hands out plain sockets, or sockets that begin their server's side of TLS.
    struct Server : QTcpServer {
        const bool tls;
        QSslCertificate certificate;
        QSslKey key;
        explicit Server(bool withTls) : tls(withTls) {}
        // Makes a certificate for 127.0.0.1 and trusts it; false when openssl could not.
        bool trust() {
            QTemporaryDir dir;
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                           dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
            if (!openssl.waitForFinished(120000) || openssl.exitCode() != 0) return false;
            QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
            if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
            certificate = QSslCertificate(c.readAll());
            key = QSslKey(k.readAll(), QSsl::Rsa);
            if (certificate.isNull() || key.isNull()) return false;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(conf);
            return true;
        }
        void incomingConnection(qintptr descriptor) override {
            if (!tls) return QTcpServer::incomingConnection(descriptor);
            auto* s = new QSslSocket(this);
            if (!s->setSocketDescriptor(descriptor)) return delete s;
            s->setLocalCertificate(certificate);
            s->setPrivateKey(key);
            addPendingConnection(s);
            s->startServerEncryption();
        }
    };

    Server server_;
    QHash<QString, Response> routes_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    int stalled_ = 0;
};

// The rows of a redirect-chain test: hops, over http and over https.
inline void addRedirectChainRows() {
    QTest::addColumn<bool>("https");
    QTest::addColumn<int>("hops");
    QTest::newRow("two redirects") << false << 2;
    QTest::newRow("five redirects") << false << 5;
    QTest::newRow("two redirects over https") << true << 2;
    QTest::newRow("five redirects over https") << true << 5;
}
