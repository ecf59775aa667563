#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: each path answers with a fixed
// status, headers and body; a body may stop half-way and hang (for cancelling) or be cut by
// closing the connection. Records the paths asked for. GUI thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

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

    LocalHttpServer() {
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
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    void set(const QString& path, Response r) { routes_.insert(path, std::move(r)); }
    void set(const QString& path, const QByteArray& body) { set(path, Response{200, body, {}, -1}); }
    void redirect(const QString& path, const QString& to) {
        set(path, Response{302, "moved", {{"Location", to.toUtf8()}}, -1});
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

    QTcpServer server_;
    QHash<QString, Response> routes_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    int stalled_ = 0;
};
