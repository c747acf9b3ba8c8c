#include "edocs/tx2/TextoTX2.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Linhas.h"

namespace edocs::tx2 {

namespace {
const QString kCRLF = QStringLiteral("\r\n");
}

QString ValorTX2(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull())
        return {};
    const QString texto = text::JuntaLinhas(valor.toString());
    // An empty (or all-blank) text is still a value: "NAME=".
    return texto.isNull() ? QStringLiteral("") : texto;
}

void TextoTX2::Campo(const QString& nome, const QVariant& valor) {
    const QString texto = ValorTX2(valor);
    if (!texto.isNull())
        m_linhas.append(nome + QLatin1Char('=') + texto);
}

void TextoTX2::Tags(const db::DataSet& consulta) {
    const int colunas = consulta.FieldCount();
    if (colunas < 2)
        return;
    for (int i = 0; i < colunas - 1; ++i) {
        const db::Field& campo = consulta.Fields(i);
        if (!campo.IsNull())
            Campo(campo.FieldName(), campo.AsString());
    }
}

void TextoTX2::Bloco(const QString& abre, const QString& fecha, const db::DataSet& consulta) {
    Linha(abre);
    Tags(consulta);
    Linha(fecha);
}

int TextoTX2::Blocos(const QString& abre, const QString& fecha, db::DataSet& consulta) {
    int linhas = 0;
    for (consulta.First(); !consulta.Eof(); consulta.Next(), ++linhas)
        Bloco(abre, fecha, consulta);
    return linhas;
}

int TextoTX2::Partes(const QString& grupo, db::DataSet& consulta) {
    return Blocos(IncluirParte(grupo), SalvarParte(grupo), consulta);
}

int TextoTX2::IndiceDoCampo(const QString& nome) const {
    const QString prefixo = nome + QLatin1Char('=');
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).startsWith(prefixo, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString TextoTX2::ValorDoCampo(const QString& nome) const {
    const int i = IndiceDoCampo(nome);
    return i < 0 ? QString() : m_linhas.at(i).mid(nome.size() + 1);
}

QString TextoTX2::Texto() const {
    return TextoDasLinhas(m_linhas);
}

QString TextoDasLinhas(const QStringList& linhas) {
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + kCRLF;
    return texto;
}

qint64 ProximoNumeroLote(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("SELECT nextval('xelpa_nfe.sq_numero_lote') NUMERO"));
    q.Open();
    return q.FieldByName(QStringLiteral("NUMERO")).AsLargeInt();
}

QStringList LinhasDoLote(qint64 numero, const std::vector<QStringList>& blocos, bool ignorarModo) {
    QStringList linhas{QStringLiteral("NumLote=") + QString::number(numero), QStringLiteral("Formato=tx2")};
    for (const QStringList& bloco : blocos)
        linhas.append(bloco);
    if (ignorarModo)
        linhas.append(QStringLiteral("ignorarmodo=true"));
    return linhas;
}

} // namespace edocs::tx2
