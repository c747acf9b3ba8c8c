/*
 * Builds the TX2 text of one coupon, as an NFC-e or an NF-e, from database queries. gerarNFCe
 * drives the work: it finds company, model and environment, opens the header and totals queries,
 * then writes header, totals, items, payments, e-mail and the closing line in that order. The
 * payment step reads back a header tag and may remove it, so it cannot run before the header is
 * written. The text reaches nfce.NFCe only at the very end, so a raised error or an abort leaves
 * the former text in place, and gravarTX2NFCe has to be called after a build.
 */
#include "edocs/cupom/MontaNFCe.h"

#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/ConsultasNFCe.h"
#include "edocs/manager/LigaSql.h"
#include "edocs/tx2/ConsultasNFe.h"
#include "edocs/tx2/MontaNFe.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::cupom {

using tx2::TextoTX2;

namespace {

const QString kIndicadorIntermediador = QStringLiteral("indIntermed_B25c");

// Closes first so that a query object can be reused, and sets the text before the values because
// the parameters are looked up by name in it.
void abre(db::Query& q, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores) {
    q.Close();
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores)
        q.ParamByName(QString::fromLatin1(nome)).SetValue(valor);
    q.Open();
}

// Yields the first column of the first row, or an invalid QVariant when there is no row; callers
// that apply toString() then get an empty string.
QVariant valor(db::Connection& c, const char* sql,
               std::initializer_list<std::pair<const char*, QVariant>> valores) {
    db::Query q(nullptr, &c);
    abre(q, QString::fromUtf8(sql), valores);
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

// The category's intermediary and profile (empty without a category row).
struct Categoria {
    QString cnpjIntermediador, identificacaoPerfil;
};

Categoria categoriaDoCupom(db::Connection& sessao, core::Chave idCupom) {
    db::Query q(nullptr, &sessao);
    abre(q,
         QStringLiteral("SELECT CP.CNPJ_INTERMEDIADOR, CP.IDENTIFICACAO_PERFIL FROM XELPA_PDV.CUPOM C "
                        "JOIN XELPA_PDV.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
                        "C.SEQUENCIAL_CATEGORIA_PEDIDO WHERE C.ID_CUPOM = :ID"),
         {{"ID", idCupom.valor()}});
    if (q.IsEmpty())
        return {};
    return {q.Fields(0).AsString(), q.Fields(1).AsString()};
}

// The environment's text: the caption, else the manager's status.
QString ambienteDoContexto(const ContextoNFCe& contexto) {
    QString ambiente = contexto.ambiente.trimmed();
    if (ambiente.isEmpty() && contexto.ambienteDoManager)
        ambiente = contexto.ambienteDoManager().trimmed();
    return ambiente;
}

// Reduces the environment to the one-letter form the queries take: "Homologação" gives "H", and an
// empty text stays empty.
QString primeiraLetra(const QString& ambiente) {
    return ambiente.trimmed().left(1).toUpper();
}

void gerarItensNFCe(TextoTX2& lista, db::Connection& pdv, core::Chave idCupom) {
    db::Query itens(nullptr, &pdv);
    abre(itens, SqlTagsNFCeItem(), {{"P_ID_CUPOM", idCupom.valor()}});
    lista.Blocos(tx2::kIncluirItem, tx2::kSalvarItem, itens);
}

// Expects the header tags to be in `lista` already, since the intermediary indicator is read back
// from there. The manager's environment comes in as text because `contexto` is still the caller's
// own, and calling its ambienteDoManager here would ask the manager a second time.
void gerarPagamentosNFCe(TextoTX2& lista, db::Connection& pdv, db::Connection& sessao, const TNFCe& nfce,
                         const ParametrosCupom& parametros, qint64 empresa, const QString& modelo,
                         const QString& ambienteDoManager, const ContextoNFCe& contexto) {
    int indice = lista.IndiceDoCampo(kIndicadorIntermediador);
    // "1" only when the header carries the indicator with value 1; a missing tag or another
    // integer keeps "0". An indicator that is present but blank is no integer and raises.
    QString enviou = QStringLiteral("0");
    if (indice >= 0) {
        const QString v = lista.ValorDoCampo(kIndicadorIntermediador).trimmed();
        bool inteiro = false;
        const int n = v.toInt(&inteiro);
        if (!inteiro)
            throw core::EConvertError(core::TextoNaoInteiro(v));
        if (n == 1)
            enviou = QStringLiteral("1");
    }

    const Categoria categoria = categoriaDoCupom(sessao, nfce.id_NFCe);
    QString ambiente = contexto.ambiente.trimmed();
    if (ambiente.isEmpty())
        ambiente = ambienteDoManager;
    // With neither caption nor manager status the note is looked up as for "P", and the same text
    // ends up in the log message below.
    if (ambiente.isEmpty())
        ambiente = QStringLiteral("P");
    const QString letra = primeiraLetra(ambiente);
    const QDateTime validade = vigenciaNotaTecnicaNFCe(pdv, QStringLiteral("2020.006"), modelo, letra,
                                                       QStringLiteral("1.00"), empresa);

    const QDateTime inicio(QDate(2021, 1, 1), QTime(0, 0));
    // Three conditions must hold: the note has a date, that date is later than 01/01/2021 00:00,
    // and the database server's clock has reached it. A date of exactly 01/01/2021 00:00 therefore
    // counts as not in force.
    const bool emVigor = validade.isValid() && validade > inicio && tx2::HoraDoServidor(sessao) >= validade;
    if (!emVigor && indice > 0) {
        // Before the note is in force the tag must leave the header, and the flag goes back to "0"
        // with it, so that the payment query and the YB part below agree with the text already
        // written.
        lista.Remove(indice);
        enviou = QStringLiteral("0");
    }

    db::Query pagamentos(nullptr, &pdv);
    abre(pagamentos, SqlParteNFCe(),
         {{"P_ID_CUPOM", nfce.id_NFCe.valor()},
          {"PVERSAO_XML", parametros.versaoXmlNFCe},
          {"ENVIOU_B25C", enviou},
          {"CNPJ_INTERMED", categoria.cnpjIntermediador},
          {"EMPRESA", empresa},
          {"MODELO_DOC", sql::textoOuNulo(modelo)},
          {"AMBIENTE", letra}});
    if (!pagamentos.IsEmpty()) {
        bool ok = false;
        const int codigo =
            pagamentos.FieldByName(QStringLiteral("TPAG_YA02")).AsString().trimmed().toInt(&ok);
        const QDateTime hoje = contexto.agora ? contexto.agora() : QDateTime::currentDateTime();
        // Compares days, not hours: with a validity of 01/09 10:00, a payment on 01/09 at 08:00
        // passes, while one on 31/08 is refused. Without a validity date nothing is refused.
        if (ok && codigo >= 16 && codigo <= 19 && validade.isValid() && hoje.date() < validade.date()) {
            if (contexto.logFalha)
                contexto.logFalha(
                    QStringLiteral(
                        "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos "
                        "a partir do dia ") +
                    validade.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                    QStringLiteral(" para o ambiente de ") + ambiente + QLatin1Char('.'));
            core::Abort();
        }
    }

    db::Query yb(nullptr, &sessao);
    abre(yb, tx2::SqlParte_YB(),
         {{"ENVIOU_B25C", enviou},
          {"CNPJ_INTERMED", categoria.cnpjIntermediador},
          {"ID_PERFIL", categoria.identificacaoPerfil}});
    lista.Partes(QStringLiteral("YA"), pagamentos);
    // The intermediary part needs both the flag and a row, and follows the YA payment parts.
    if (enviou == u"1" && !yb.IsEmpty())
        lista.Bloco(tx2::IncluirParte(QStringLiteral("YB")), tx2::SalvarParte(QStringLiteral("YB")), yb);
}

void gerarEmailNFCe(TextoTX2& lista, db::Connection& pdv, const TNFCe& nfce) {
    const QString email =
        valor(pdv, "SELECT EMAIL FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :ID", {{"ID", nfce.id_NFCe.valor()}})
            .toString();
    // Blank or NULL addresses leave out the whole e-mail group, not just the recipient line.
    if (email.trimmed().isEmpty())
        return;
    const QString documento =
        nfce.TipoEnvio == TTipoEnvioNFCe::TeNFE ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
    lista.Linha(QStringLiteral("EmailDestinatario=") + email);
    lista.Linha(QStringLiteral("Assunto= Você recebeu uma ") + documento + QLatin1Char('!'));
    lista.Linha(QStringLiteral("Texto=Segue em anexo o XML e o PDF da ") + documento);
    lista.Linha(QStringLiteral("AnexaPDF=1"));
}

} // namespace

// The parameter order differs from that of tx2::vigenciaNotaTecnica. Model, environment and
// version are all QString, so swapping two of them still compiles and only shows as a wrong or
// missing date.
QDateTime vigenciaNotaTecnicaNFCe(db::Connection& pdv, const QString& nota, const QString& modelo,
                                  const QString& ambiente, const QString& versao, qint64 empresa) {
    return tx2::vigenciaNotaTecnica(pdv, nota, empresa, modelo, versao, ambiente);
}

QString modeloDocumentoCupom(db::Connection& pdv, core::Chave idCupom) {
    return valor(pdv,
                 "SELECT M.CODIGO FROM XELPA_PDV.CUPOM C JOIN XELPA_PDV.MODELO_DOCUMENTO_EFD M "
                 "ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD WHERE C.ID_CUPOM = :ID",
                 {{"ID", idCupom.valor()}})
        .toString();
}

void gerarNFCe(TNFCe& nfce, db::Connection& pdv, db::Connection& sessao, const ParametrosCupom& parametros,
               const ContextoNFCe& contexto) {
    TextoTX2 lista;
    lista.Linha(tx2::kIncluir);
    const qint64 empresa = EmpresaDoCupom(pdv, nfce.id_NFCe).toLongLong();
    const QString modelo = modeloDocumentoCupom(pdv, nfce.id_NFCe);
    const bool nfe = nfce.TipoEnvio == TTipoEnvioNFCe::TeNFE;
    const bool versao310 = parametros.versaoXml == u"3.10";

    db::Query cst900(nullptr, &pdv);
    abre(cst900, SqlExisteCST900NFCe(), {{"P_ID_CUPOM", nfce.id_NFCe.valor()}});
    // A row holding NULL counts as no CST 900, hence both tests. The result is a parameter of the
    // totals query, so this lookup has to come first.
    const bool existeCST900 = !cst900.IsEmpty() && !cst900.Fields(0).IsNull();

    // The manager's environment is asked once, and only when the caption has none.
    const QString ambienteManager = contexto.ambiente.trimmed().isEmpty() && contexto.ambienteDoManager
                                        ? contexto.ambienteDoManager().trimmed()
                                        : QString();
    // Works on a copy so the caller's context keeps its own callback; the lambda holds the text by
    // value and answers without another request.
    ContextoNFCe comAmbiente = contexto;
    comAmbiente.ambienteDoManager = [ambienteManager] {
        return ambienteManager;
    };

    db::Query cabecalho(nullptr, &pdv);
    abre(cabecalho, SqlTagsNFCe(),
         {{"P_ID_CUPOM", nfce.id_NFCe.valor()},
          {"PTIPO_ENVIO", nfe ? QStringLiteral("NFE") : QStringLiteral("NFCE")},
          {"PVERSAO_XML", parametros.versaoXmlNFCe},
          {"PVERSAO_XML_NFE", parametros.versaoXml},
          {"AMBIENTE", primeiraLetra(ambienteDoContexto(comAmbiente))},
          {"EMPRESA", empresa},
          {"MODELO_DOC", sql::textoOuNulo(modelo)}});
    db::Query totais(nullptr, &pdv);
    abre(totais, SqlTagsNFCeSomaTotais(),
         {{"P_ID_CUPOM", nfce.id_NFCe.valor()},
          {"PVERSAO_XML_NFE", parametros.versaoXml},
          {"PEXISTECST900", existeCST900 ? 1 : 0}});
    db::Query extra(nullptr, &pdv);
    // The extra tags are queried and written only for layout 3.10, and they go after the closing
    // line, outside the block.
    if (versao310)
        abre(extra, SqlTagsNFCeExtra(), {{"P_ID_CUPOM", nfce.id_NFCe.valor()}});

    lista.Tags(cabecalho);
    lista.Tags(totais);
    gerarItensNFCe(lista, pdv, nfce.id_NFCe);
    // An NFC-e takes the payment parts under each layout, an NF-e only under 4.00.
    if (nfce.TipoEnvio == TTipoEnvioNFCe::teNFCE || (nfe && parametros.versaoXml == u"4.00"))
        gerarPagamentosNFCe(lista, pdv, sessao, nfce, parametros, empresa, modelo, ambienteManager, contexto);
    if (nfce.TipoEnvio == TTipoEnvioNFCe::teNFCE && parametros.formaImpressao == u"E" &&
        !parametros.nfceImpressora.isEmpty())
        lista.Linha(QStringLiteral("Impressora=") + parametros.nfceImpressora);
    gerarEmailNFCe(lista, pdv, nfce);
    lista.Linha(tx2::kSalvar);
    if (versao310)
        lista.Tags(extra);
    nfce.NFCe = lista.Linhas();
}

// Each kind draws from its own sequence, so NFC-e and NF-e lots are numbered independently.
qint64 GerarNFCeNumeroLote(db::Connection& pdv, TTipoEnvioNFCe TipoEnvio) {
    return tx2::ProximoNumeroLote(pdv, TipoEnvio == TTipoEnvioNFCe::teNFCE
                                           ? QStringLiteral("xelpa_pdv.sq_numero_lote_nfce")
                                           : QStringLiteral("xelpa_pdv.sq_numero_lote_nfe"));
}

void gravarTX2NFCe(db::Connection& pdv, const TNFCe& nfce) {
    tx2::GuardaArquivoTX2(pdv, tx2::ArquivoTX2::Cupom, nfce.id_NFCe, nfce.NFCe);
}

} // namespace edocs::cupom
