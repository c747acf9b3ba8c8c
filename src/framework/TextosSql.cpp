/*
 * Loads SQL statements from a folder and fills in their "{{...}}" pieces. Texto reads the file
 * afresh on each call and copies it piece by piece into the result; nothing is cached.
 */
#include "framework/TextosSql.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace xelpa {

TextosSql::TextosSql(QString pasta, QHash<QString, QString> pecas)
    : m_pasta(std::move(pasta))
    , m_pecas(std::move(pecas)) {}

QString TextosSql::arquivo(const QString& nome) const {
    const QString caminho = m_pasta + u'/' + nome + QStringLiteral(".sql");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Texto SQL não encontrado: %1").arg(caminho));
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    return texto;
}

QString TextosSql::Texto(const QString& nome) const {
    static const QRegularExpression peca(QStringLiteral(R"(\{\{(\w+)\}\})"));
    const QString texto = arquivo(nome);
    QString out;
    qsizetype depois = 0;
    for (auto it = peca.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nomePeca = m.captured(1);
        out += QStringView(texto).mid(depois, m.capturedStart() - depois);
        // A piece handed in by the caller wins over a file of the same name. The inserted text is
        // not scanned again, so a "{{...}}" inside a piece stays as written.
        const auto dada = m_pecas.constFind(nomePeca);
        out += dada != m_pecas.cend() ? *dada : arquivo(u'_' + nomePeca);
        depois = m.capturedEnd();
    }
    out += QStringView(texto).mid(depois);
    return out;
}

QStringList TextosSql::Nomes() const {
    QStringList nomes;
    // The underscore marks pieces, which are not statements; chopped(4) takes off ".sql".
    for (const QString& f : QDir(m_pasta).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        if (!f.startsWith(u'_'))
            nomes << f.chopped(4);
    return nomes;
}

} // namespace xelpa
