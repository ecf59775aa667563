#pragma once
// The updater's HTTP requests. GUI thread only.

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace updater {

// A GET that follows at most 10 redirects, each only to an address isFetchAllowed() accepts; a
// refused redirect aborts the reply (see refusedAddress). Certificates are checked as Qt does by
// default; no error is ever ignored. The reply belongs to net.
QNetworkReply* get(QNetworkAccessManager* net, const QUrl& url);

// Where a reply was aborted for a refused redirect; empty otherwise.
QUrl refusedAddress(const QNetworkReply* reply);

// True when a whole HTTP response arrived (whatever its status: an error page counts); false for
// a connection failure, a transfer that was cut or reset, a refused redirect or an abort.
bool hasHttpResponse(const QNetworkReply* reply);

// "The address … is not an https address.", for a refused address.
QString refusedAddressReason(const QUrl& url);

} // namespace updater
