/*
 * Writes and queries behind the actions on received fiscal documents. Each write opens its own
 * unit of work and has ended when the function returns, so a caller that goes through several
 * documents keeps the ones already done if a later one fails. Some actions call a server function
 * through a SELECT; they are still run as writes, because the call is made for its effect and its
 * result is not read. The two reading functions run outside any unit opened here and turn the
 * server's text into an answer.
 */
#include "inbound_invoice/DocumentosRecebidos.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace xelpa {

// The list is built once and returned by reference, so callers share one instance.
const QStringList& EventosRecusaOuNaoRealizada() {
    static const QStringList eventos = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("DO"),
                                        QStringLiteral("OR")};
    return eventos;
}

// The code "X" blocks an invoice too, but is not in the shared list, so a caller that uses
// EventosRecusaOuNaoRealizada alone does not cover it.
bool EventoImpedeEntrada(const QString& evento) {
    return EventosRecusaOuNaoRealizada().contains(evento) || evento == u"X";
}

void IgnoraDocumentoRecebido(core::Chave id, int ignorar) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral("UPDATE xelpa_fis.mde_consultaretorno SET ignorar_importacao = :IGNORAR\n"
                           " WHERE id_mdeconsultaretorno = :ID_MDECONSULTARETORNO"),
            {{QStringLiteral("IGNORAR"), ignorar}, {QStringLiteral("ID_MDECONSULTARETORNO"), id.valor()}});
    });
}

// The map's names must match the placeholders of the statement below; the values go to the package
// as the inbox row holds them.
void PedeXmlDoDocumento(const DocumentoRecebido& d) {
    const QVariantMap valores = {{QStringLiteral("PN_CODIGO_EMPRESA"), d.empresa},
                                 {QStringLiteral("PV_TIPO_CONSULTA"), d.especie},
                                 {QStringLiteral("PV_DHEMI"), d.dhemi},
                                 {QStringLiteral("PV_NNF"), d.nnf},
                                 {QStringLiteral("PV_CHAVE"), d.chave},
                                 {QStringLiteral("PV_NSU"), d.nsu},
                                 {QStringLiteral("PV_HANDLE"), d.handle}};
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral("SELECT xelpa_fis_pkg_mde.pr_exporta_xml(:PN_CODIGO_EMPRESA, :PV_TIPO_CONSULTA, "
                           ":PV_DHEMI, :PV_NNF, :PV_CHAVE, :PV_NSU, :PV_HANDLE)"),
            valores);
    });
}

// The company is sent as text and cast to VARCHAR in the statement, so the function is called with
// a character argument whatever type the caller's variant has.
QString SituacaoDaChave(const QVariant& empresa, const QString& especie, const QString& chave) {
    const auto q = AbreConsulta(
        QStringLiteral(" SELECT xelpa_fis_pkg_mde.fn_situacao_chave(CAST(:PN_COD_EMPRESA AS VARCHAR), "
                       ":PV_TIPO_CONSULTA, :PV_CHAVE) VV_RETORNO "),
        {{QStringLiteral("PN_COD_EMPRESA"), empresa.toString()},
         {QStringLiteral("PV_TIPO_CONSULTA"), especie},
         {QStringLiteral("PV_CHAVE"), chave}});
    return q->FieldByName(QStringLiteral("VV_RETORNO")).AsString();
}

// Only the stored state changes here. Asking the tax authority is a separate step,
// SituacaoDaChave, left to the caller.
void MarcaDocumentoCancelado(core::Chave id) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(QStringLiteral("UPDATE xelpa_fis.mde_consultaretorno SET situacao_nfe = 'CANCELADA'\n"
                                  " WHERE id_mdeconsultaretorno = :ID_MDECONSULTARETORNO"),
                   {{QStringLiteral("ID_MDECONSULTARETORNO"), id.valor()}});
    });
}

void EnviaEventoManifesto(const QString& tipo, const QString& especie, const QString& chave, qint64 empresa,
                          const QString& justificativa) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(QStringLiteral("SELECT xelpa_fis_pkg_mde.manifesto_mde_individual(:PV_MANIFESTO_TIPO, "
                                  ":PV_TIPO_CONSULTA, :PV_CHAVE, :PV_CODIGO_EMPRESA, :PV_JUSTIFICATIVA)"),
                   {{QStringLiteral("PV_MANIFESTO_TIPO"), tipo},
                    {QStringLiteral("PV_TIPO_CONSULTA"), especie},
                    {QStringLiteral("PV_CHAVE"), chave},
                    {QStringLiteral("PV_CODIGO_EMPRESA"), empresa},
                    {QStringLiteral("PV_JUSTIFICATIVA"), justificativa}});
    });
}

// Only the history row with the highest id for the key is read, so the answer belongs to the
// latest event. The tests below are independent: one reply may give several lines, and a reply
// that matches none, or a key without history, gives an empty list.
std::vector<LinhaRespostaManifesto> RespostaDoManifesto(const QString& chave, const QString& delimitador) {
    // Q_ResultadoCiencia
    const auto resultado = AbreConsulta(
        QStringLiteral("SELECT H.WEBSERVICE_RETORNO FROM XELPA_NFE.HISTORICO_MANIFESTO H\n"
                       " WHERE H.ID_HISTORICO_MANIFESTO = (SELECT MAX(M.ID_HISTORICO_MANIFESTO)\n"
                       "                                     FROM XELPA_NFE.HISTORICO_MANIFESTO M\n"
                       "                                    WHERE M.CHAVE_ACESSO = :CHAVE)"),
        {{QStringLiteral("CHAVE"), chave}});
    const QString retorno = resultado->IsEmpty()
                                ? QString()
                                : resultado->FieldByName(QStringLiteral("WEBSERVICE_RETORNO")).AsString();
    const QString autorizada = QStringLiteral("AUTORIZADA");
    std::vector<LinhaRespostaManifesto> linhas;
    // The word counts as success only when a field separator or a comma follows it. With "|" as
    // the separator, "AUTORIZADA|" matches, while the word at the very end of the reply does not.
    if (retorno.contains(autorizada + delimitador) || retorno.contains(autorizada + QLatin1Char(',')))
        linhas.push_back({QStringLiteral("Operação executada com sucesso!")});
    if (retorno.contains(QStringLiteral("Duplicidade de evento")))
        linhas.push_back({QStringLiteral("Essa operação já foi executada!")});
    // For a rejection or an exception the whole reply is passed on as the text and flagged as an
    // error, so the reason stays readable.
    if (retorno.contains(QStringLiteral("REJEITADA")))
        linhas.push_back({retorno, true});
    if (retorno.contains(QStringLiteral("EXCEPTION")))
        linhas.push_back({retorno, true});
    return linhas;
}

} // namespace xelpa
