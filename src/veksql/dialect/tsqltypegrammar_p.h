#ifndef TSQLTYPEGRAMMAR_P_H
#define TSQLTYPEGRAMMAR_P_H

#include <QString>
#include <QStringList>

/*
 * What a column type may be written as on one database, read as a small
 * grammar rather than searched for bad words:
 *
 *   type  := name {word | charset | group} {array}
 *   name  := (identifier | quoted name) {"." (identifier | quoted name)}
 *   group := "(" item {"," item} ")"      at most one
 *   item  := [sign] number [identifier] | string | identifier | "*"
 *
 * where a word is one of the database's own type words (PRECISION,
 * VARYING, WITH TIME ZONE, UNSIGNED...), a charset is CHARACTER SET, CHARSET
 * or COLLATE with a name where the database takes them in a type, and an
 * array is "[n]" or ARRAY where the database has arrays. Nothing else
 * passes: no clause of a column definition (DEFAULT, NOT NULL, USING, ON
 * CONFLICT, UNIQUE, AS...), no comment, statement end, unbalanced quote or
 * bracket, and no backslash inside quotes, which the servers read apart.
 */
struct TSqlTypeGrammar
{
    QStringList words; // upper case
    // Any identifier continues the name but these keywords, upper case: for a
    // database whose own grammar reads a type as a run of identifiers (SQLite).
    QStringList keywords;
    bool anyWord = false;
    QString nameQuotes;          // the quotes a type name may stand between
    bool charsetClauses = false; // CHARACTER SET, CHARSET and COLLATE with a name
    bool arrays = false;         // "[n]" and ARRAY after the type

    bool accepts(const QString &iType) const;
};

#endif // TSQLTYPEGRAMMAR_P_H
