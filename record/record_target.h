// Where the station's record lives: an SQLite file, or a PostgreSQL database named by a URL.
#pragma once

#include <QString>

struct RecordTarget
{
    enum class Kind
    {
        SQLite,
        PostgreSQL,
    };
    Kind kind = Kind::SQLite;
    QString file; // SQLite
    QString user, password, host, database;
    int port = 5432;

    // postgresql://USER[:PASSWORD]@HOST[:PORT]/DB (also postgres://, percent-encoded parts and
    // ?host=, ?port=, ?user=, ?password=, ?dbname= as libpq reads them; a host that starts with
    // '/' is the folder of a Unix socket); anything else is an SQLite file. False, with *error,
    // for a PostgreSQL URL that cannot be read.
    static bool parse(const QString& text, RecordTarget* target, QString* error);
    // The SQLite file used when none is named: in the user's data folder.
    static QString defaultFile();
    // For messages: the file, or the URL without its password.
    QString display() const;
};
