#pragma once
// The updater's HTTP requests. GUI thread only.

#include <QNetworkReply>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace updater {

// A GET that follows redirects up to Qt's limit, never from https to plain http, so a chain that
// starts at an address isFetchAllowed() accepts stays on such addresses (where plain loopback is
// allowed, a hop off it is refused too). A refused redirect ends the reply (see refusedAddress).
// Certificates are checked as Qt does by default; no error is ever ignored. The reply belongs to
// net.
QNetworkReply* get(QNetworkAccessManager* net, const QUrl& url);

// Where a reply was refused for a redirect; empty otherwise.
QUrl refusedAddress(const QNetworkReply* reply);

// True when a complete HTTP answer arrived, whatever its status (an error page counts); false for
// a connection failure, a transfer that was cut or reset, a refused redirect or an abort.
bool hasHttpResponse(const QNetworkReply* reply);

// True only for a final status 2xx with its body complete: an error page, or a status that ends
// no exchange (100), is no answer to use. A body without a length that the server cut short
// cannot be told from a whole one here; the feed, the notes and the archive each check their own.
bool isWholeAnswer(int status, QNetworkReply::NetworkError error);
bool isWholeAnswer(const QNetworkReply* reply);

// "The address … is not an https address.", for a refused address.
QString refusedAddressReason(const QUrl& url);

} // namespace updater
