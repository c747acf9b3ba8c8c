/*
 * Turns a list of requested documents of one origin into NF-e text, stores it and writes the file.
 * GeraNFe drives the run: it reads the company's parameters, picks the origin's query texts, walks
 * the documents found and hands each one to MontaRegistrosNFe. The emitter type decides the road:
 * 2 builds and saves texts, while 1 only collects NF-e ids for the conference and the web emitter.
 * The state shared with the queries is XELPA.CLAUSULA_IN, where key 1 holds the requested
 * documents and key 2 the NF-e ids of the conference. Progress and questions go through the
 * AcompanhamentoNFe passed in.
 */
#include "edocs/nfetxt/GeradorNFe.h"

#include "edocs/nfetxt/RegistrosNFe.h"
#include "framework/TextosSql.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>

namespace edocs {

namespace {

// Built at the first call and kept for the rest of the process; the query texts come from the
// application's resources, so changing one means rebuilding the program.
const xelpa::TextosSql& textos() {
    static const xelpa::TextosSql t(QStringLiteral(":/consultas/nfetxt"));
    return t;
}

// The text sources of one origin, by the names of their files.
struct OrigemNFe {
    // UTF-16, so that it can be compared with a QString without a conversion.
    const char16_t* origem;
    const char* requisicao;    // one requested document: NOTA, SERIE, DESTINATARIO
    const char* cabecalho;     // Q_NF: the documents in key 1 of XELPA.CLAUSULA_IN
    const char* itens;         // Q_NFItem: the items of :SEQUENCIAL_NOTA
    const char* referenciadas; // Q_NF_Referenciadas of :SEQUENCIAL_NOTA, or none
    bool entrada;              // the text is kept in ARQUIVO_TEXTO_NFE_ENTRADA
};

// An origin has one row here, found by its exact code. A new origin also has to be considered in
// temObservacoes and temTitulos, which keep lists of their own: ES and EC, for example, are in
// neither.
const OrigemNFe kOrigens[] = {
    {u"F", "Q_Requisicao_SaidaCliente", "Q_NF_Faturamento", "Q_NFItem_Faturamento", nullptr, false},
    {u"A", "Q_Requisicao_SaidaCliente", "Q_NF_Avulsa", "Q_NFItem_Avulsa", "Q_NF_ReferenciadasAvulsa", false},
    {u"DE", "Q_Requisicao_SaidaFornecedor", "Q_NF_DevolucaoEntrada", "Q_NFItem_DevolucaoEntrada",
     "Q_NF_ReferenciadasDevEntrada", false},
    {u"DS", "Q_Requisicao_EntradaCliente", "Q_NF_DevolucaoSaida", "Q_NFItem_DevolucaoSaida",
     "Q_NF_ReferenciadasDevSaida", true},
    {u"FE", "Q_Requisicao_EntradaFornecedor", "Q_NF_FaturamentoEntrada", "Q_NFItem_FaturamentoEntrada",
     nullptr, true},
    {u"ES", "Q_Requisicao_EntradaFornecedor", "Q_NF_EntradaSuprimento", "Q_NFItem_EntradaSuprimento", nullptr,
     true},
    {u"EC", "Q_Requisicao_EntradaFornecedor", "Q_NF_Cooperados", "Q_NFItem_Cooperados", nullptr, true},
};

// A row of kOrigens with its file names replaced by the query texts.
struct FontesOrigem {
    QString requisicao;
    QString cabecalho;
    QString itens;
    QString referenciadas; // empty: the origin references no documents
    bool entrada = true;
};

// Looks the origin up and loads its texts. For "A" this gives four texts and the outbound table;
// for "F" the fourth text stays empty, which later means that no referenced documents are read.
FontesOrigem fontesDe(const QString& tpnf) {
    const auto texto = [](const char* nome) {
        return textos().Texto(QString::fromLatin1(nome));
    };
    for (const OrigemNFe& o : kOrigens) {
        if (tpnf != QStringView(o.origem))
            continue;
        // Filled by position, so the order must match the fields of FontesOrigem.
        return {texto(o.requisicao), texto(o.cabecalho), texto(o.itens),
                o.referenciadas ? texto(o.referenciadas) : QString(), o.entrada};
    }
    // GeraNFe gets here before it touches the IN-lists, so an unknown origin leaves them as they
    // were.
    throw core::Exception(QStringLiteral("Origem de nota fiscal desconhecida: ") + tpnf);
}

// The origins whose documents carry extra observations (Q_infCpl) and receivables (Q_Titulo).
bool temObservacoes(const QString& tpnf) {
    return tpnf == u"F" || tpnf == u"A" || tpnf == u"DE" || tpnf == u"FE" || tpnf == u"DS";
}
bool temTitulos(const QString& tpnf) {
    return tpnf == u"F" || tpnf == u"A";
}

// The port is cast to text because EnderecoEmissorWeb checks it as text.
const char* const kSqlParametros =
    "SELECT /*PRG #8110*/ P.PASTA_DESTINO_NFE, P.IDENTIFICACAO_AMBIENTE_NFE, TRIM(P.IP_NFE) IP_NFE,\n"
    "       TRIM(P.PORTA_NFE::TEXT) PORTA_NFE, P.TIPO_EMISSOR, P.IMPRIME_DANFE_CONFERENCIA\n"
    "  FROM XELPA_VEN.PARAMETROS P\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// The last generated text of an inbound document, one row per document.
const char* const kSqlArmazenaEntrada =
    "INSERT INTO XELPA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA\n"
    "       (SEQUENCIAL_NOTA_ENTRADA, NFE, DATA_CRIACAO, USUARIO_CRIACAO)\n"
    "VALUES (:SEQUENCIAL_NOTA, :NOTA, LOCALTIMESTAMP(0), UPPER(SESSION_USER))\n"
    "ON CONFLICT (SEQUENCIAL_NOTA_ENTRADA) DO UPDATE\n"
    "   SET NFE = EXCLUDED.NFE, DATA_CRIACAO = EXCLUDED.DATA_CRIACAO,\n"
    "       USUARIO_CRIACAO = EXCLUDED.USUARIO_CRIACAO";

// The outbound counterpart, with the same parameters, so that one loop can serve both tables.
// Generating a document again replaces its row; ON CONFLICT relies on a unique index over
// SEQUENCIAL_NOTA_SAIDA.
const char* const kSqlArmazenaSaida =
    "INSERT INTO XELPA_MAT.ARQUIVO_TEXTO_NFE\n"
    "       (SEQUENCIAL_NOTA_SAIDA, NFE, DATA_CRIACAO, USUARIO_CRIACAO)\n"
    "VALUES (:SEQUENCIAL_NOTA, :NOTA, LOCALTIMESTAMP(0), UPPER(SESSION_USER))\n"
    "ON CONFLICT (SEQUENCIAL_NOTA_SAIDA) DO UPDATE\n"
    "   SET NFE = EXCLUDED.NFE, DATA_CRIACAO = EXCLUDED.DATA_CRIACAO,\n"
    "       USUARIO_CRIACAO = EXCLUDED.USUARIO_CRIACAO";

// Runs `passo`; any failure leaves as an exception whose text is `prefixo` and the failure's text.
template <typename F> auto comPrefixo(const QString& prefixo, F&& passo) -> decltype(passo()) {
    // The step's result, or its lack of one, is passed through, so the wrapper fits around a query
    // opening as well as around a function that returns a text.
    try {
        return passo();
    } catch (const core::EAbort&) {
        // An abort travels on as it is, without a prefix; this handler has to stay ahead of the
        // general one.
        throw;
    } catch (const std::exception& e) {
        // The new exception carries just the text: the type of the original failure is lost to the
        // callers.
        throw core::Exception(prefixo + QString::fromUtf8(e.what()));
    }
}

// The prefixes end in a carriage return, which puts the failure's own text on a line below.
const QString kErroNotas = QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): \r");
const QString kErroItens = QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: \r");
const QString kErroRegistro = QStringLiteral(" - Erro ao registro de log: \r");
const QString kErroObservacoes =
    QStringLiteral(" - Erro ao selecionar as informações adicionais da nota: \r");
const QString kErroReferenciadas =
    QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s) referenciada(s): \r");
const QString kErroTitulos = QStringLiteral(" - Erro ao selecionar as informações do(s) título(s): \r");

// Reopens `q` with `parametros`.
void reabre(db::Query& q, const QVariantMap& parametros) {
    // Closed before the parameters change, so that Open runs the query again for the new document.
    q.Close();
    xelpa::DefineParametros(q, parametros);
    q.Open();
}

// The extra observation text of the current document of `nf` (at most kTamanhoObservacaoNFe
// characters): its observation rows, each followed by a blank; for a cattle settlement's invoice
// also the producer invoices' total and the settlement's payments.
QString observacaoDe(const QString& tpnf, const db::DataSet& nf, db::Query& infCpl, db::Query& totalNfp,
                     db::Query& npr) {
    // Origins without observations run none of the queries.
    if (!temObservacoes(tpnf))
        return {};
    return comPrefixo(kErroObservacoes, [&] {
        const auto campo = [&](const char* nome) {
            return nf.FieldByName(QString::fromLatin1(nome)).AsVariant();
        };
        QString texto;
        // The origin goes along as TPNF, since the same query text serves the five origins that
        // have observations.
        reabre(infCpl, {{QStringLiteral("SEQUENCIAL_NOTA"), campo("SEQUENCIAL_NOTA")},
                        {QStringLiteral("CODIGO_EMPRESA"), campo("CODIGO_EMPRESA")},
                        {QStringLiteral("TPNF"), tpnf}});
        for (infCpl.First(); !infCpl.Eof(); infCpl.Next())
            texto += infCpl.FieldByName(QStringLiteral("OBSERVACAO")).AsString() + u' ';
        // The remaining texts exist for origin FE alone, whose header query has to supply
        // ID_PROPRIEDADE_RURAL, ID_ORDEM_COMPRA_GADO and ID_ACERTO.
        if (tpnf == u"FE") {
            reabre(totalNfp, {{QStringLiteral("SEQUENCIAL_NOTA"), campo("SEQUENCIAL_NOTA")},
                              {QStringLiteral("ID_PROPRIEDADE_RURAL"), campo("ID_PROPRIEDADE_RURAL")},
                              {QStringLiteral("ID_ORDEM_COMPRA_GADO"), campo("ID_ORDEM_COMPRA_GADO")}});
            if (!totalNfp.IsEmpty())
                texto += totalNfp.FieldByName(QStringLiteral("NFP_VALOR_TOTAL")).AsString();
            reabre(npr, {{QStringLiteral("ID_ACERTO"), campo("ID_ACERTO")}});
            if (!npr.IsEmpty()) {
                texto += QStringLiteral(" Desdobramento da(s) NPR(s).:");
                for (npr.First(); !npr.Eof(); npr.Next())
                    texto += npr.FieldByName(QStringLiteral("NPR")).AsString();
            }
        }
        // The cut falls on the end, so with long observations it is the settlement's payments that
        // are lost first.
        return texto.left(kTamanhoObservacaoNFe);
    });
}

// One document built in the run, stored with the others after the loop.
struct TextoGerado {
    // The key of the row in the text table, needed after the header query has moved on.
    int sequencial = 0;
    QString texto;
};

} // namespace

// Reads the settings of the current company afresh at each call, so a change takes effect at the
// next generation.
ParametrosNFeTexto LeParametrosNFeTexto() {
    auto q = xelpa::AbreConsulta(QString::fromUtf8(kSqlParametros),
                                 {{QStringLiteral("CODIGO_EMPRESA"), xelpa::EmpresaAtual()}});
    ParametrosNFeTexto p;
    // A company without a parameter row gets the defaults of the structure, not an error.
    if (q->IsEmpty())
        return p;
    p.pasta = q->FieldByName(QStringLiteral("PASTA_DESTINO_NFE")).AsString();
    p.ambiente = q->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).AsInteger();
    p.ip = q->FieldByName(QStringLiteral("IP_NFE")).AsString();
    p.porta = q->FieldByName(QStringLiteral("PORTA_NFE")).AsString();
    p.tipoEmissor = q->FieldByName(QStringLiteral("TIPO_EMISSOR")).AsInteger();
    p.imprimeConferencia = q->FieldByName(QStringLiteral("IMPRIME_DANFE_CONFERENCIA")).AsInteger();
    return p;
}

// Builds the web emitter's address from two free-text settings, or returns an empty, invalid URL
// when either is unusable. Checking the host against a short list of characters keeps a port, path
// or user part typed into that setting out of the URL.
QUrl EnderecoEmissorWeb(const QString& ip, const QString& porta) {
    // The first and last characters must be a letter or digit; the optional group lets a host of
    // one character through.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,5}$"));
    const QString host = ip.trimmed();
    const QString p = porta.trimmed();
    // A host name or a dotted address: letters, digits, dots and hyphens only.
    const bool hostValido = nome.match(host).hasMatch();
    // The pattern limits the port to five digits, so toInt cannot overflow, and the range then
    // refuses values such as 0 or 70000.
    if (!hostValido || !numero.match(p).hasMatch() || p.toInt() < 1 || p.toInt() > 65535)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(p.toInt());
    url.setPath(QStringLiteral("/xelpa-nfe/"));
    return url;
}

// The order of the stages matters: key 1 is filled before the header query opens, key 2 before the
// conference reads it, and the missing documents are known only after the loop. An nfini below
// zero means that documents keep their own numbers.
void GeraNFe(const TNronf& nronf, int count, const QString& tpnf, qint64 nfini, int funcaoEmissor,
             AcompanhamentoNFe& acompanhamento) {
    // Keeps the indexes into nronf and pedidas below kMaximoNotasNFe; a negative count becomes 0
    // and requests nothing.
    count = std::clamp(count, 0, kMaximoNotasNFe);
    acompanhamento.Inicia(count);
    const ParametrosNFeTexto parametros = LeParametrosNFeTexto();
    const FontesOrigem fontes = fontesDe(tpnf);

    // The request list: one row per requested document that exists, in the order asked.
    TMnota pedidas{};
    int nPedidas = 0;
    // Emptied first, or ids left from an earlier run would be generated again.
    xelpa::LimpaClausulaIn(1);
    for (int i = 0; i < count; ++i) {
        xelpa::InsereClausulaIn(1, nronf[size_t(i)]);
        auto r =
            xelpa::AbreConsulta(fontes.requisicao, {{QStringLiteral("SEQUENCIAL_NOTA"), nronf[size_t(i)]}});
        // A document that the request query does not find is left out of pedidas and so is not
        // reported as missing later, though its id is already in key 1.
        if (r->IsEmpty())
            continue;
        // The places are read back by index for the missing list: 0 id, 1 number, 2 series, 3
        // recipient.
        pedidas[size_t(nPedidas++)] = {QString::number(nronf[size_t(i)]),
                                       r->FieldByName(QStringLiteral("NOTA")).AsString(),
                                       r->FieldByName(QStringLiteral("SERIE")).AsString(),
                                       r->FieldByName(QStringLiteral("DESTINATARIO")).AsString()};
    }

    acompanhamento.Etapa(EtapaNFe::Buscando);
    // No parameter is bound here: the documents reach this query through key 1.
    auto Q_NF = xelpa::NovaConsulta(fontes.cabecalho);
    Q_NF->setObjectName(QStringLiteral("Q_NF"));
    comPrefixo(kErroNotas, [&] { Q_NF->Open(); });

    // Ids as text, to be compared with the first place of each entry in pedidas.
    QStringList processadas;
    if (!Q_NF->IsEmpty()) {
        if (funcaoEmissor == 1) {
            acompanhamento.MostraJanela();
            acompanhamento.Etapa(EtapaNFe::Montando);
        }
        // Starting values that the first document replaces, being the largest nine-digit number
        // and zero.
        qint64 menor = 999999999;
        qint64 maior = 0;
        int quantidade = 0;
        QString todos;
        QString romaneio;
        std::vector<TextoGerado> gerados;
        xelpa::LimpaClausulaIn(2);
        auto Q_NFItem = xelpa::NovaConsulta(fontes.itens);
        Q_NFItem->setObjectName(QStringLiteral("Q_NFItem"));
        const auto consulta = [](const QString& sql, const char* nome) {
            auto q = xelpa::NovaConsulta(sql);
            q->setObjectName(QString::fromLatin1(nome));
            return q;
        };
        // Null for an origin without referenced documents; the loop tests the pointer before
        // reopening it.
        auto Q_NF_Referenciadas =
            fontes.referenciadas.isEmpty() ? nullptr : consulta(fontes.referenciadas, "Q_NF_Referenciadas");
        auto Q_infCpl = consulta(textos().Texto(QStringLiteral("Q_infCpl")), "Q_infCpl");
        auto Q_TotalNFP = consulta(textos().Texto(QStringLiteral("Q_TotalNFP")), "Q_TotalNFP");
        auto Q_NPR = consulta(textos().Texto(QStringLiteral("Q_NPR")), "Q_NPR");
        auto Q_Titulo = consulta(textos().Texto(QStringLiteral("Q_Titulo")), "Q_Titulo");
        for (Q_NF->First(); !Q_NF->Eof(); Q_NF->Next()) {
            // A document without an NF-e has nothing for the conference DANFE.
            const db::Field& idNota = Q_NF->FieldByName(QStringLiteral("ID_NOTA_FISCAL"));
            // Collected ahead of the emitter tests, so that the conference also covers documents
            // for which no text is built here.
            if (!idNota.IsNull())
                xelpa::InsereClausulaIn(2, idNota.AsChave());
            // For emitter type 1 the loop does nothing beyond filling key 2: no progress is
            // counted and no document is marked as processed.
            if (parametros.tipoEmissor == 1)
                continue;
            acompanhamento.Avanca();
            const int sequencial = Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).AsInteger();
            if (processadas.size() < kMaximoNotasNFe)
                processadas << QString::number(sequencial);
            const QString observacao = observacaoDe(tpnf, *Q_NF, *Q_infCpl, *Q_TotalNFP, *Q_NPR);
            // Only the outbound invoiced sales are renumbered (in homologation, from nfini).
            qint64 numero = Q_NF->FieldByName(QStringLiteral("nNF")).AsLargeInt();
            // With nfini 500, three documents become 500, 501 and 502 in the order of the header
            // query. In another environment or origin the nNF of the query stands.
            if (tpnf == u"F" && nfini > -1 && parametros.ambiente == 2)
                numero = nfini++;
            // Any other type than 2 has counted the document as processed by now, but builds no
            // text for it.
            if (parametros.tipoEmissor != 2)
                continue;
            menor = std::min(menor, numero);
            maior = std::max(maior, numero);
            comPrefixo(kErroItens, [&] {
                Q_NFItem->Close();
                Q_NFItem->ParamByName(QStringLiteral("SEQUENCIAL_NOTA")).SetAsInteger(sequencial);
                Q_NFItem->Open();
            });
            if (Q_NF_Referenciadas)
                comPrefixo(kErroReferenciadas, [&] {
                    reabre(*Q_NF_Referenciadas, {{QStringLiteral("SEQUENCIAL_NOTA"), sequencial}});
                });
            if (temTitulos(tpnf))
                comPrefixo(kErroTitulos, [&] {
                    // NFAT receives the number chosen above, so the receivables of a renumbered
                    // document follow its new number.
                    reabre(*Q_Titulo, {{QStringLiteral("SEQUENCIAL_NOTA"), sequencial},
                                       {QStringLiteral("NFAT"), numero}});
                });
            // The queries are lent as plain pointers, positioned for this document; the next turn
            // of the loop reopens them, so what is needed later must be in the returned text.
            DocumentoNFe documento;
            documento.nf = Q_NF.get();
            documento.itens = Q_NFItem.get();
            documento.referenciadas = Q_NF_Referenciadas.get();
            documento.titulos = temTitulos(tpnf) ? Q_Titulo.get() : nullptr;
            documento.origem = tpnf;
            documento.numero = numero;
            documento.observacao = observacao;
            const TextoDocumentoNFe texto = MontaRegistrosNFe(documento);
            // One romaneio goes into the file name; if several documents have one, the last is
            // used.
            if (!texto.romaneio.isEmpty())
                romaneio = texto.romaneio;
            gerados.push_back({sequencial, texto.texto});
            todos += texto.texto;
            ++quantidade;
        }
        acompanhamento.Etapa(EtapaNFe::Gravando);
        if (parametros.tipoEmissor == 2) {
            // The documents' texts and the file together: a failure leaves neither.
            const QString nome =
                NomeArquivoNFe(menor, maior, xelpa::UsuarioAtual(), xelpa::DataHoraServidor(), romaneio);
            // Opened after the loop, so the unit covers just the writes and not the reading and
            // building of the documents.
            db::UnitOfWork unidade;
            comPrefixo(kErroRegistro, [&] {
                const QString sql =
                    QString::fromUtf8(fontes.entrada ? kSqlArmazenaEntrada : kSqlArmazenaSaida);
                for (const TextoGerado& g : gerados)
                    xelpa::ExecutaSql(sql, {{QStringLiteral("SEQUENCIAL_NOTA"), g.sequencial},
                                            {QStringLiteral("NOTA"), TextoArmazenadoNFe(g.texto)}});
            });
            // Written ahead of Commit, so that a failure in writing the file skips the commit of
            // the stored texts.
            GravaArquivoNFe(parametros.pasta, nome, ConteudoArquivoNFe(quantidade, todos));
            unidade.Commit();
            acompanhamento.Informa(QStringLiteral("Arquivo ") + nome +
                                   QStringLiteral(" gerado com sucesso!") + u'\r' +
                                   QStringLiteral("Salvo em: ") + parametros.pasta);
        }
    }

    // Requested documents that the header query did not return. If 10, 11 and 12 were asked for
    // and 10 and 12 came back, 11 is listed; when the query returned nothing, the whole of pedidas
    // is.
    if (parametros.tipoEmissor == 2) {
        TMnota faltantes{};
        int nFaltantes = 0;
        for (int i = 0; i < nPedidas; ++i) {
            const auto& p = pedidas[size_t(i)];
            if (processadas.contains(p[0]))
                continue;
            faltantes[size_t(nFaltantes++)] = {p[0], QStringLiteral("Nota: ") + p[1],
                                               QStringLiteral("Série: ") + p[2],
                                               QStringLiteral("Destinatário: ") + p[3]};
        }
        if (nFaltantes > 0)
            acompanhamento.Faltantes(faltantes, nFaltantes);
    }
    acompanhamento.Fecha();

    if (funcaoEmissor == 1 && parametros.imprimeConferencia == 1) {
        const bool temDocumentos = acompanhamento.Conferencia();
        // The question comes only after a conference that held documents, and only for the web
        // emitter, as type 2 already has its file.
        if (parametros.tipoEmissor == 1 && temDocumentos && acompanhamento.PerguntaTransmitir()) {
            const QUrl endereco = EnderecoEmissorWeb(parametros.ip, parametros.porta);
            // With an unusable host or port nothing is opened, even after a yes.
            if (endereco.isValid())
                acompanhamento.AbreEmissorWeb(endereco);
        }
    }
    // Left until last because the conference reads its documents from this key.
    xelpa::LimpaClausulaIn(2);
}

} // namespace edocs
