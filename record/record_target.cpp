// Where the station's record lives.
#include "record_target.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

bool RecordTarget::parse(const QString& text, RecordTarget* target, QString* error)
{
    RecordTarget t;
    QString rest;
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (text.startsWith(QLatin1String(scheme)))
            rest = text.mid(static_cast<int>(qstrlen(scheme)));
    if (rest.isNull() && !text.startsWith(QLatin1String("postgresql:")) &&
        !text.startsWith(QLatin1String("postgres:"))) {
        t.kind = Kind::SQLite;
        t.file = text;
        *target = t;
        return true;
    }
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2 (expected postgresql://USER[:PASSWORD]@HOST[:PORT]/DB)")
                         .arg(text, why);
        return false;
    };
    if (rest.isNull())
        return fail(QStringLiteral("not a URL"));
    t.kind = Kind::PostgreSQL;
    QString query;
    if (const int q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString authority = rest;
    if (const int slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        authority = rest.left(slash);
        t.database = decoded(rest.mid(slash + 1));
    }
    if (const int at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const int colon = userInfo.indexOf(QLatin1Char(':'));
        t.user = decoded(userInfo.left(colon));
        if (colon >= 0)
            t.password = decoded(userInfo.mid(colon + 1));
    }
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) { // [IPv6]:port
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return fail(QStringLiteral("unclosed [ in the host"));
        t.host = authority.mid(1, close - 1);
        if (authority.mid(close + 1).startsWith(QLatin1Char(':')))
            portText = authority.mid(close + 2);
    } else {
        const int colon = authority.lastIndexOf(QLatin1Char(':'));
        t.host = decoded(colon >= 0 ? authority.left(colon) : authority);
        if (colon >= 0)
            portText = authority.mid(colon + 1);
    }
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = decoded(pair.section(QLatin1Char('='), 1));
        if (key == QLatin1String("host"))
            t.host = value;
        else if (key == QLatin1String("port"))
            portText = value;
        else if (key == QLatin1String("user"))
            t.user = value;
        else if (key == QLatin1String("password"))
            t.password = value;
        else if (key == QLatin1String("dbname"))
            t.database = value;
        else
            return fail(QStringLiteral("unknown parameter '%1'").arg(key));
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        t.port = portText.toInt(&ok);
        if (!ok || t.port <= 0 || t.port > 65535)
            return fail(QStringLiteral("bad port '%1'").arg(portText));
    }
    if (t.database.isEmpty())
        return fail(QStringLiteral("no database named"));
    *target = t;
    return true;
}

QString RecordTarget::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Norvel/Norvel Controller/station-record.sqlite");
}

QString RecordTarget::display() const
{
    if (kind == Kind::SQLite)
        return file;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}
