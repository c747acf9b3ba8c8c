#pragma once
// Named SQL texts kept as .sql files compiled into the program (Qt resources): a screen's
// statements in one folder, each file named after the dataset that runs it, read by that name.
//
// A text may hold pieces that several statements share: "{{nome}}" stands for the piece `nome`,
// either one the caller hands in (a text the code shares with other units) or the file
// "_nome.sql" of the same folder. A file's last line break is no part of its text, so a piece
// written on a line of its own keeps the statement's lines as they are.

#include <QHash>
#include <QString>
#include <QStringList>

namespace xelpa {

class TextosSql {
public:
    // `pasta`: the resource folder (":/consultas/editor_nota").
    explicit TextosSql(QString pasta, QHash<QString, QString> pecas = {});

    // The statement `nome` with its pieces in place. Raises core::Exception naming the file when
    // the statement or one of its pieces is missing.
    QString Texto(const QString& nome) const;
    // The names of the folder's statements (its pieces left out), in name order.
    QStringList Nomes() const;

private:
    QString arquivo(const QString& nome) const;

    QString m_pasta;
    QHash<QString, QString> m_pecas;
};

} // namespace xelpa
