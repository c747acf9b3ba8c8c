/*
 * Turns one NF-e into the lines of its TX2 block, reading the tag groups through separate queries
 * and writing them to one shared TextoTX2, so the order of the calls is the order of the text.
 * montarTX2NFe drives the work: it opens the header query, takes the access key from it, runs the
 * two validations and writes the header groups, then the items, payment and e-mail lines, and
 * stores the result. A refusal leaves by exception before the store. The item groups have to be
 * called between the opening and closing markers of their item.
 */
#include "edocs/tx2/MontaNFe.h"

#include "edocs/tx2/ConsultasNFe.h"
#include "edocs/tx2/LinhasEmail.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <memory>

namespace edocs::tx2 {

namespace {

// A tag query opened on one id.
std::unique_ptr<db::Query> abre(db::Connection& conexao, const QString& sql, const QString& parametro,
                                core::Chave id) {
    // The caller owns the returned query, already open on its first row, and the unique_ptr ends
    // it when the caller's scope closes.
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SQL().SetText(sql);
    q->ParamByName(parametro).SetAsChave(id);
    q->Open();
    return q;
}

// The log is optional, and the test is needed because calling an empty std::function throws.
void registra(const ContextoNFe& contexto, const QString& texto, CorLog cor) {
    if (contexto.log)
        contexto.log(texto, cor);
}

// Parameter names that the tag queries expect. kIdItem does double duty: montarTagsItensNFe also
// reads the item's id from the column of that name.
const QString kIdNota = QStringLiteral("ID_NOTA");
const QString kIdItem = QStringLiteral("ID_ITEM_NOTA");

// The first row of a query's lines, without markers.
void primeiraLinha(TextoTX2& lista, db::Connection& conexao, const QString& sql, const QString& parametro,
                   core::Chave id) {
    // Rows after the first are ignored, and a query without rows adds nothing to the text.
    auto q = abre(conexao, sql, parametro, id);
    if (!q->IsEmpty())
        lista.Tags(*q);
}

// The technical manager's hash of the NF-e. The CSRT comes from the database's own routine and goes
// nowhere but into the digest.
QString hashCSRT(db::Connection& conexao, core::Chave id_nota) {
    // The hash is itself a parameter of the header query, so the access key is read here from the
    // invoice row and not from the header, which is not open yet. Without a row, or with a null
    // CSRT, the result is a null string and no digest is made.
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(
        QStringLiteral("SELECT xelpa_nfe.csrt_resp_tecnico(N.CODIGO_EMPRESA) CSRT, N.CHAVE_ACESSO "
                       "FROM XELPA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsChave(id_nota);
    q.Open();
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("CSRT")).IsNull())
        return {};
    return HashCSRT(q.FieldByName(QStringLiteral("CSRT")).AsString(),
                    q.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString());
}

// The company's sales parameter of the NF-e that leaves out the carrier between municipalities.
int naoEnviaTransportador(db::Connection& conexao, core::Chave id_nota) {
    // Two cases lead to 0: the coalesce covers a null parameter, and the IsEmpty test below covers
    // a company with no row in PARAMETROS, which the inner join drops.
    auto q = abre(conexao,
                  QStringLiteral("SELECT coalesce(P.NAO_ENVIAR_TRANSP_OP_INTERMUN, 0) NAO_ENVIA "
                                 "FROM XELPA_NFE.NOTA_FISCAL N "
                                 "JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
                                 "WHERE N.ID_NOTA_FISCAL = :ID"),
                  QStringLiteral("ID"), id_nota);
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NAO_ENVIA")).AsInteger();
}

// Whether the NF-e's company is a natural person (TIPO_PESSOA "F").
bool emitentePessoaFisica(db::Connection& conexao, core::Chave id_nota) {
    // An invoice or company that is not found counts as not being a natural person, so the series
    // check lets it through.
    auto q = abre(conexao,
                  QStringLiteral("SELECT E.TIPO_PESSOA FROM XELPA_NFE.NOTA_FISCAL N "
                                 "JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
                                 "WHERE N.ID_NOTA_FISCAL = :ID"),
                  QStringLiteral("ID"), id_nota);
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("TIPO_PESSOA")).AsString() == u"F";
}

} // namespace

QString LetraAmbiente(const QString& ambiente) {
    const QString t = ambiente.trimmed();
    // The caption is trimmed before the test, so one made only of blanks also gives "P"; "
    // homologação" gives "H".
    return t.isEmpty() ? QStringLiteral("P") : t.left(1).toUpper();
}

void validarSeriePessoaFisica(int serie, bool pessoaFisica) {
    // Both ends are allowed: for a natural person 920 and 969 pass, while 919 and 970 are refused.
    // Other issuers may use any series.
    if (pessoaFisica && (serie < 920 || serie > 969))
        throw core::Exception(
            QStringLiteral("Atenção! Série ") + QString::number(serie) +
            QStringLiteral(" não permitida para emitente Pessoa Física. Para este tipo de emitente "
                           "utilize série entre 920 e 969"));
}

void validarCategoriaEntrada(db::Connection& conexao, int tpNF, core::Chave id_nota,
                             const ContextoNFe& contexto) {
    // Outbound invoices leave before the first log line, so the log mentions this validation for
    // inbound ones only.
    if (tpNF != 0)
        return;
    registra(contexto, QStringLiteral("Validando Categoria da Nota de Entrada"), CorLog::Progresso);
    // The query looks for the forbidden case, so a row means refusal. The category key is cast to
    // text, not the invoice's category to a number, so a category that is not numeric just fails
    // to match and raises no conversion error: " 12 " matches key 12, "012" does not.
    auto q = abre(conexao, QStringLiteral(R"(
SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.DESCRICAO
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA::text = trim(N.CATEGORIA)
 WHERE N.ID_NOTA_FISCAL = :ID AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'
   AND C.TIPO_MOVIMENTACAO_CANCELAMENTO IS NULL AND N.ORIGEM = 'ES')"),
                  QStringLiteral("ID"), id_nota);
    // The row found supplies the category shown to the user, as key, hyphen and description after
    // the carriage return.
    if (!q->IsEmpty())
        throw core::Exception(
            QStringLiteral(
                "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: ") +
            q->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).AsString() + QLatin1Char('-') +
            q->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    registra(contexto, QStringLiteral("Categoria da Nota de Entrada Validada!!"), CorLog::Progresso);
}

void montarTagsReferenciasNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    // Several statements feed the same Nref part; the order of the list decides the order of the
    // references in the text.
    for (const QString& sql : SqlReferenciasNFe()) {
        auto q = abre(conexao, sql, kIdNota, id_nota);
        lista.Partes(QStringLiteral("Nref"), *q);
    }
}

void montarTagsCobrancaNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    // Instalments go only under an invoice.
    auto fatura = abre(conexao, SqlTagsNFeFatura(), kIdNota, id_nota);
    if (fatura->IsEmpty())
        return;
    // The invoice and its instalments use the same pair of markers, so the invoice has to be
    // written first for the instalments to follow it.
    lista.Bloco(kIncluirCobranca, kSalvarCobranca, *fatura);
    auto duplicatas = abre(conexao, SqlTagsNFeDuplicatas(), kIdNota, id_nota);
    lista.Blocos(kIncluirCobranca, kSalvarCobranca, *duplicatas);
}

void montarTagsExportacaoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    // Written without markers, so these tags belong to whichever block is open, here the header's.
    primeiraLinha(lista, conexao, SqlTagsNFeExportacao(), kIdNota, id_nota);
}

void montarTagsObsContNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    primeiraLinha(lista, conexao, SqlObsCont(), kIdNota, id_nota);
}

void montarTagsAutorizacaoXMLNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    auto q = abre(conexao, SqlTagsNFeAutorizaXML(), kIdNota, id_nota);
    lista.Partes(QStringLiteral("AUTXML"), *q);
}

void montarTagsImportacaoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota) {
    auto di = abre(conexao, SqlTagsNFeItemDI(), kIdItem, id_item_nota);
    if (di->IsEmpty())
        return;
    // The DI markers are written by hand because the ADI parts have to sit inside the DI: its tags
    // come first, then the additions, and only then the closing line.
    lista.Linha(IncluirParte(QStringLiteral("DI")));
    lista.Tags(*di);
    auto adicoes = abre(conexao, SqlTagsNFeItemDIAdicoes(), kIdItem, id_item_nota);
    lista.Partes(QStringLiteral("ADI"), *adicoes);
    lista.Linha(SalvarParte(QStringLiteral("DI")));
}

void montarTagsCreditoPresumidoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota) {
    auto q = abre(conexao, SqlTagsNFeItemCredPresumido(), kIdItem, id_item_nota);
    // The test keeps an empty I05G pair out of the text when the item has no presumed credit.
    if (!q->IsEmpty())
        lista.Bloco(IncluirParte(QStringLiteral("I05G")), SalvarParte(QStringLiteral("I05G")), *q);
}

void montarTagsExportacaoItemNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota) {
    primeiraLinha(lista, conexao, SqlTagsNFeItemExportacao(), kIdItem, id_item_nota);
}

void montarTagsExportacaoIndiretaNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota) {
    // Runs the query afresh on every call and gives a null QVariant when the item has no drawback
    // row. The column must come back spelled exactly NUMERO_DRAWNBACK.
    const auto drawback = [&] {
        auto q = abre(conexao, SqlBuscaDrawBack(), kIdItem, id_item_nota);
        return q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("NUMERO_DRAWNBACK")).Value();
    };
    const QString detExport = QStringLiteral("detExport");
    auto linhas = abre(conexao, SqlDetExportIndireta(), kIdItem, id_item_nota);
    // With no indirect export, a drawback number alone still earns the item one detExport holding
    // just that field. If the number is null too, nothing is written.
    if (linhas->IsEmpty()) {
        const QVariant numero = drawback();
        if (!numero.isNull()) {
            lista.Linha(IncluirParte(detExport));
            lista.Campo(QStringLiteral("nDraw_I51"), numero);
            lista.Linha(SalvarParte(detExport));
        }
        return;
    }
    // Every indirect export row gets a detExport of its own, with the item's drawback number
    // repeated in it: two rows give two detExport parts, each with one nDraw_I51 field and one
    // ExportInd inside.
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        lista.Linha(IncluirParte(detExport));
        lista.Campo(QStringLiteral("nDraw_I51"), drawback());
        lista.Bloco(IncluirParte(QStringLiteral("ExportInd")), SalvarParte(QStringLiteral("ExportInd")),
                    *linhas);
        lista.Linha(SalvarParte(detExport));
    }
}

void montarTagsOrigemCombustivelNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota) {
    auto q = abre(conexao, SqlTagsNFeItemIndicadorOrigemCombustivel(), kIdItem, id_item_nota);
    lista.Partes(QStringLiteral("LA18"), *q);
}

void montarTagsItensNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    // This query names its parameter ID_NOTA_FISCAL, unlike the other invoice queries, which take
    // kIdNota.
    auto itens = abre(conexao, SqlTagsNFeItem(), QStringLiteral("ID_NOTA_FISCAL"), id_nota);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // The id is taken from the current row because the five item groups below open their own
        // queries on it while this one stays on its row.
        const core::Chave item = itens->FieldByName(kIdItem).AsChave();
        lista.Linha(kIncluirItem);
        lista.Tags(*itens);
        montarTagsImportacaoNFe(lista, conexao, item);
        montarTagsCreditoPresumidoNFe(lista, conexao, item);
        montarTagsExportacaoItemNFe(lista, conexao, item);
        montarTagsExportacaoIndiretaNFe(lista, conexao, item);
        montarTagsOrigemCombustivelNFe(lista, conexao, item);
        lista.Linha(kSalvarItem);
    }
}

void montarTX2NFe(BlocoNFe& nfe, db::Connection& conexao, const ContextoNFe& contexto) {
    // The text grows in a local list, so an exception on the way leaves nfe.NFe and the stored
    // text as they were; nfe.chave_acesso may already be set by then.
    TextoTX2 lista;
    lista.Linha(kIncluir);

    // Not opened through abre, which binds a single id: this query needs five parameters, all set
    // before Open. Two of them come from lookups that run first.
    db::Query cabecalho(nullptr, &conexao);
    cabecalho.SQL().SetText(SqlTagsNFe());
    cabecalho.ParamByName(kIdNota).SetAsChave(nfe.id_nota);
    cabecalho.ParamByName(QStringLiteral("IMPRESSORA_EDOC")).SetAsString(contexto.impressoraEdoc);
    cabecalho.ParamByName(QStringLiteral("NAO_ENVIA_TRANSP"))
        .SetAsInteger(naoEnviaTransportador(conexao, nfe.id_nota));
    cabecalho.ParamByName(QStringLiteral("AMBIENTE")).SetAsString(LetraAmbiente(contexto.ambiente));
    cabecalho.ParamByName(QStringLiteral("HASHCSRT")).SetAsString(hashCSRT(conexao, nfe.id_nota));
    cabecalho.Open();
    // ID_A03 carries a three-character prefix before the key, so mid(3, 44) skips it: from a
    // 47-character id it keeps positions 3 to 46.
    const QString id =
        cabecalho.IsEmpty() ? QString() : cabecalho.FieldByName(QStringLiteral("ID_A03")).AsString();
    nfe.chave_acesso = id.mid(3, 44);
    // A header without rows gives an empty id and so ends here as well, before anything is
    // validated or written.
    if (nfe.chave_acesso.trimmed().isEmpty())
        throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));

    // Asked once before the loop, since the answer depends on the invoice and not on the header
    // row.
    const bool pessoaFisica = emitentePessoaFisica(conexao, nfe.id_nota);
    for (cabecalho.First(); !cabecalho.Eof(); cabecalho.Next()) {
        // Both validations come before the row's tags, so a refused invoice stops before its
        // header is written.
        validarCategoriaEntrada(conexao, cabecalho.FieldByName(QStringLiteral("TPNF_B11")).AsInteger(),
                                nfe.id_nota, contexto);
        validarSeriePessoaFisica(cabecalho.FieldByName(QStringLiteral("SERIE_B07")).AsInteger(),
                                 pessoaFisica);
        lista.Tags(cabecalho);
        montarTagsReferenciasNFe(lista, conexao, nfe.id_nota);
        montarTagsCobrancaNFe(lista, conexao, nfe.id_nota);
        montarTagsExportacaoNFe(lista, conexao, nfe.id_nota);
        montarTagsObsContNFe(lista, conexao, nfe.id_nota);
        montarTagsAutorizacaoXMLNFe(lista, conexao, nfe.id_nota);
    }
    cabecalho.Close();

    montarTagsItensNFe(lista, conexao, nfe.id_nota);
    // May end the build by exception, in which case the closing marker and the store below are not
    // reached.
    montarTagsPagamentoNFe(lista, conexao, nfe.id_nota, contexto);
    montarTagsEmailNFe(lista, conexao, nfe.id_nota);
    lista.Linha(kSalvar);
    // Handed to the caller before the store, so the built text is available whether or not the
    // store succeeds.
    nfe.NFe = lista.Linhas();
    salvarTX2NFe(conexao, nfe.id_nota, nfe.NFe);
}

qint64 montarLoteNFe(TextoTX2& lista, db::Connection& conexao) {
    // Each call takes a new number, so a batch should call this once; number 57 writes
    // "NumLote=57".
    const qint64 numero = ProximoNumeroLote(conexao);
    lista.Linha(QStringLiteral("NumLote=") + QString::number(numero));
    return numero;
}

void salvarTX2NFe(db::Connection& conexao, core::Chave id_nota, const QStringList& linhas) {
    GuardaArquivoTX2(conexao, ArquivoTX2::NotaFiscal, id_nota, linhas);
}

void setarSituacaoNFeDigitacao(db::Connection& conexao, core::Chave id_nota) {
    db::UnitOfWork unidade(conexao);
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(
        QStringLiteral("UPDATE XELPA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsChave(id_nota);
    // If the update throws, Commit is not reached. An id that matches no invoice changes nothing
    // and is not reported.
    q.ExecSQL();
    unidade.Commit();
}

} // namespace edocs::tx2
