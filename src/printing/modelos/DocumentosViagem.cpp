/*
 * Finds the documents that go with a set of CT-e and writes the template-based ones to disk.
 * LeDocumentosViagem runs one query over the CT-e listed in CLAUSULA_IN, so that list must be
 * filled beforehand, and returns one DocumentoViagem per document. CteNaoAutorizado checks that
 * result, and GeraDocumentosViagem takes a single entry, lists its CT-e, reads the model's queries
 * and fills the ODT once per master row.
 */
#include "printing/modelos/DocumentosViagem.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ImpressaoModelo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace printing::modelos {

namespace {

// The CT-e of the list, normal or substitute.
constexpr char kCteListado[] = "C.ID_CTE IN (SELECT NUMERO FROM XELPA.CLAUSULA_IN WHERE CHAVE = 16)";
constexpr char kNormal[] = "C.TIPO_CTE IN (0, 3)";
// Limits models to folders open to a document group of the session user. It refers to the alias M,
// so it fits only the branches that join MODELO_DOCUMENTO.
constexpr char kPermitido[] =
    "EXISTS (SELECT 1 FROM XELPA.GRUPO_DOCUMENTO_PASTA PASTA, XELPA.GRUPO_DOCUMENTO_USUARIO GRUPO"
    " WHERE PASTA.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA"
    " AND GRUPO.ID_GRUPO_DOCUMENTO = PASTA.ID_GRUPO_DOCUMENTO"
    " AND GRUPO.USUARIO = TRIM(UPPER(SESSION_USER)))";
// The subcontracted carrier is not one of the companies themselves.
constexpr char kTerceiro[] = "NOT EXISTS (SELECT 1 FROM XELPA_VEN.ENTIDADE E JOIN XELPA_VEN.TRANSPORTADORA T "
                             "ON T.ID_ENTIDADE = E.ID_ENTIDADE"
                             " WHERE E.CODIGO_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE"
                             " AND E.CPF_CNPJ IN (SELECT EMP.CGC FROM XELPA_FIS.EMPRESA EMP))";
// Closes the column list in each branch of the union, where columns are matched by position.
constexpr char kColunasCte[] = "C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO";

// Builds a union of four kinds: CO for the contract, DE for declarations, CA for the freight
// letter and AB for fuelling. A CT-e gives a row for each kind whose conditions it meets, and
// several DE rows when its payer has several models.
QString sqlDocumentos() {
    const QString colunasModelo = QStringLiteral(
        "M.ID_MODELO_DOCUMENTO, M.DESCRICAO, M.NOME_ARQUIVO, M.MODELO, M.TIPO AS TIPO_DOCUMENTO, ");
    // Stands in for colunasModelo in the kinds without a template: the same five columns in the
    // same order, with the null cast to bytea to match the type of MODELO.
    const QString semModelo = QStringLiteral("0 AS ID_MODELO_DOCUMENTO, '' AS DESCRICAO, '' AS NOME_ARQUIVO,"
                                             " NULL::bytea AS MODELO, '' AS TIPO_DOCUMENTO, ");
    // The first branch names the columns for the whole union. In the DE branch TOMADOR_PAPEL picks
    // the payer: 3, for instance, joins the declarations of DESTINATARIO_ID_ENTIDADE, while a role
    // outside 0 to 4 yields null and matches none. That branch also leaves out a CT-e that another
    // one substitutes. AB is the one branch without the kNormal test.
    return QStringLiteral("SELECT * FROM (")
           // the service contract of a subcontracted trip
           + QStringLiteral("SELECT 'CO' AS TIPO, ") + colunasModelo + QLatin1String(kColunasCte) +
           QStringLiteral(
               " FROM XELPA_FIS.CTE C JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               " JOIN XELPA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO_CONTRATO"
               " WHERE ") +
           QLatin1String(kCteListado) + QStringLiteral(" AND ") + QLatin1String(kNormal) +
           QStringLiteral(" AND ") + QLatin1String(kPermitido) + QStringLiteral(" AND ") +
           QLatin1String(kTerceiro) +
           QStringLiteral(
               " AND EXISTS (SELECT 1 FROM XELPA_FIS.CTE_VIAGEM_PEDIDO VP JOIN XELPA_FIS.CTE_VIAGEM VI"
               " ON VI.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM WHERE VP.ID_CTE = C.ID_CTE"
               " AND COALESCE(VI.SUBCONTRATACAO, 0) = 1)")
           // the declarations of the CT-e's payer
           + QStringLiteral(" UNION ALL SELECT 'DE', ") + colunasModelo + QLatin1String(kColunasCte) +
           QStringLiteral(
               " FROM XELPA_FIS.CTE C JOIN XELPA_VEN.DOCUMENTOS_TRANSPORTADORA D ON D.CODIGO_EMPRESA = "
               "C.CODIGO_EMPRESA"
               " AND D.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE"
               " WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE"
               " WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE WHEN 4 THEN C.TOMADOR_ID_ENTIDADE END"
               " JOIN XELPA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO WHERE ") +
           QLatin1String(kCteListado) + QStringLiteral(" AND ") + QLatin1String(kNormal) +
           QStringLiteral(" AND ") + QLatin1String(kPermitido) +
           QStringLiteral(
               " AND NOT EXISTS (SELECT 1 FROM XELPA_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)")
           // the freight letter
           + QStringLiteral(" UNION ALL SELECT 'CA', ") + semModelo + QLatin1String(kColunasCte) +
           QStringLiteral(" FROM XELPA_FIS.CTE C WHERE ") + QLatin1String(kCteListado) +
           QStringLiteral(" AND ") + QLatin1String(kNormal) + QStringLiteral(" AND ") +
           QLatin1String(kTerceiro) +
           QStringLiteral(
               " AND EXISTS (SELECT 1 FROM XELPA_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE)")
           // the fuelling of the CT-e's trip
           + QStringLiteral(" UNION ALL SELECT 'AB', ") + semModelo + QLatin1String(kColunasCte) +
           QStringLiteral(" FROM XELPA_FIS.CTE C WHERE ") + QLatin1String(kCteListado) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM XELPA_FIS.CTE_VIAGEM_PEDIDO VP"
                          " JOIN XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO AB ON AB.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
                          " WHERE VP.ID_CTE = C.ID_CTE)") +
           QStringLiteral(") DOCUMENTOS ORDER BY ID_CTE, TIPO");
}

// "contrato.odt" of CT-e 15 is "contrato-15.odt".
QString nomeDoCte(const QString& nomeArquivo, qint64 idCte) {
    // Only the last extension is split off: "a.b.odt" of CT-e 15 gives "a.b-15.odt", and a name
    // without extension gives "contrato-15".
    const QFileInfo info(nomeArquivo);
    const QString sufixo = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    return info.completeBaseName() + QStringLiteral("-%1").arg(idCte) + sufixo;
}

} // namespace

std::vector<DocumentoViagem> LeDocumentosViagem() {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    q->SQL().Add(sqlDocumentos());
    q->Open();
    std::vector<DocumentoViagem> r;
    for (q->First(); !q->Eof(); q->Next()) {
        DocumentoViagem d;
        d.Tipo = q->FieldByName(QStringLiteral("TIPO")).AsString();
        d.IdCte = q->FieldByName(QStringLiteral("ID_CTE")).AsLargeInt();
        d.Situacao = q->FieldByName(QStringLiteral("SITUACAO")).AsString();
        d.FormaEmissao = q->FieldByName(QStringLiteral("FORMA_EMISSAO")).AsInteger();
        d.NumeroDocumento = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString();
        d.Modelo.Id = q->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).AsLargeInt();
        d.Modelo.Descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        d.Modelo.Tipo = q->FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed();
        const QString nome = NomeBase(q->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
        // Kinds without a template have no file name; it stays empty instead of turning into
        // "-15".
        d.Modelo.NomeArquivo = nome.isEmpty() ? QString() : nomeDoCte(nome, d.IdCte);
        d.Modelo.Conteudo = q->FieldByName(QStringLiteral("MODELO")).Value().toByteArray();
        r.push_back(std::move(d));
    }
    return r;
}

// Returns the message for the first document whose CT-e has FormaEmissao 1 and a situation other
// than "A". Other values of FormaEmissao pass whatever their situation, and an empty text means
// there is no objection.
QString CteNaoAutorizado(const std::vector<DocumentoViagem>& documentos) {
    for (const DocumentoViagem& d : documentos)
        if (d.Situacao != QLatin1String("A") && d.FormaEmissao == 1)
            return QStringLiteral("O CT-e %1 Não esta com situação Autorizada! Por favor Verifique.")
                .arg(d.NumeroDocumento);
    return {};
}

// Replaces the ids under this key with the one given. Clearing and inserting share one unit of
// work, and without the clearing, ids from an earlier document would stay listed.
void ListaCteDoDocumento(qint64 idCte) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::LimpaClausulaIn(kChaveCteDocumento);
        xelpa::InsereClausulaIn(kChaveCteDocumento, core::Chave(idCte));
    });
}

QStringList GeraDocumentosViagem(const DocumentoViagem& documento, const QString& pasta) {
    // Comes first, so that the list already holds this document's CT-e when DadosModelo is built.
    ListaCteDoDocumento(documento.IdCte);
    DadosModelo dados(documento.Modelo.Id, {});
    const std::vector<ConsultaModelo>& consultas = dados.Consultas();
    const auto master =
        std::find_if(consultas.begin(), consultas.end(), [](const ConsultaModelo& c) { return c.Master(); });
    // Without a master query there are no rows to fill from. This is tested before the format, so
    // such a model returns an empty list even when its content is no ODT.
    if (master == consultas.end())
        return {};
    // Tested here to name the model's file in the message; PreencheOdt would raise only a general
    // one.
    if (!EhOdt(documento.Modelo.Conteudo))
        throw core::Exception(
            QStringLiteral("O modelo %1 não é um documento ODT: só documentos ODT são preenchidos.")
                .arg(documento.Modelo.NomeArquivo));
    const QFileInfo info(QDir(pasta).filePath(documento.Modelo.NomeArquivo));
    QStringList arquivos;
    // Each row of each master query gives one file, and the numbering runs on across the queries.
    for (const ConsultaModelo& c : consultas) {
        if (!c.Master())
            continue;
        db::DataSet& linhas = *dados.Consulta(c.Nome);
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            dados.AtualizaDetalhes(c.Nome);
            // The first file keeps the document's name and later ones add the count of files so
            // far: contrato-15.odt, contrato-15_1.odt, contrato-15_2.odt.
            const QString nome = arquivos.isEmpty() ? info.filePath()
                                                    : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                                              .arg(info.completeBaseName())
                                                                              .arg(arquivos.size())
                                                                              .arg(info.suffix()));
            // Every file is filled from the untouched template, so no values carry over from the
            // previous row.
            GravaArquivo(nome, PreencheOdt(documento.Modelo.Conteudo, CamposDaLinha(linhas)));
            arquivos << nome;
        }
    }
    return arquivos;
}

} // namespace printing::modelos
