/*
 * Reads CT-e, MDF-e and receivable rows and turns them into yes/no answers or refusal lines,
 * writing nothing to the database. The tag check opens the vehicle rows first and the header row
 * second, and feeds both into one refusal collector, so a CT-e with several faults gets them all
 * reported in one pass. The other queries are independent of each other, and most of them answer
 * by whether a row comes back. The receivables check takes its invoices from IN-list key 9, which
 * must be filled before the call.
 */
#include "edocs/cte/ChecagensCTe.h"

#include "edocs/tx2/ConsultasCTe.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <memory>

namespace edocs::cte {

namespace {

// Queries with an :ID_CTE parameter go through here; the result comes back already open, on its
// first row if there is one.
std::unique_ptr<db::Query> abre(db::Connection& conexao, const QString& sql, core::Chave id_cte) {
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SQL().SetText(sql);
    q->ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    // The header's hash is not looked at by the checks.
    if (sql.contains(QStringLiteral(":HASHCSRT")))
        q->ParamByName(QStringLiteral("HASHCSRT")).SetAsString(QString());
    q->Open();
    return q;
}

// A column that is missing from the result reads as empty, exactly like a Null one, and raises
// nothing.
QString campo(const db::DataSet& d, const char* nome) {
    const db::Field* f = d.FindField(QString::fromLatin1(nome));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A missing column also counts as Null, so a CST column renamed in the SQL would silently switch
// off the checks of its ICMS group.
bool nulo(const db::DataSet& d, const char* nome) {
    const db::Field* f = d.FindField(QString::fromLatin1(nome));
    return !f || f->IsNull();
}

// The refusals of one CT-e: the first one is preceded by an empty red line.
struct Recusas {
    QString numero;
    const std::function<void(const QString&, tx2::CorLog)>& log;
    bool valido = true;

    // `valido` doubles as the "nothing refused yet" mark, so it must be tested before it is
    // cleared. It is cleared even without a log, which keeps the result right for a caller that
    // passes an empty function.
    void operator()(const QString& texto) {
        if (valido && log)
            log(QString(), tx2::CorLog::Falha);
        valido = false;
        if (log)
            log(QStringLiteral("ERRO TAG CTe ") + numero + texto, tx2::CorLog::Falha);
    }
};

// The texts start with a dot because they are glued to the CT-e number: number 123 gives "ERRO TAG
// CTe 123.O campo Base de Cálculo ICMS ...".
const QString kBase = QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
const QString kAliquota = QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
const QString kValor = QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");

} // namespace

bool UFValida(const QString& uf) {
    if (uf.isEmpty())
        return true;
    // Codes start at even offsets: "SC" is found at 8 and passes, while "CP" is found at 9, across
    // "SC" and "PR", and is refused. New codes must be added as whole pairs, or the parity of
    // those after them breaks.
    const qsizetype onde = kUFsValidas.indexOf(uf.toUpper());
    return onde >= 0 && onde % 2 == 0;
}

bool validarTagsCTe(db::Connection& conexao, const QString& numero, core::Chave id_cte,
                    const std::function<void(const QString&, tx2::CorLog)>& log) {
    Recusas recusa{numero, log};
    auto veiculos = abre(conexao, tx2::SqlTagsCTeVeiculos(), id_cte);
    // Written straight to the log and not through `recusa`, so that the result stays valid.
    if (veiculos->IsEmpty() && log)
        log(QStringLiteral("ERRO CTE: ") + numero + QStringLiteral(". É necessário informar um veículo."),
            tx2::CorLog::Progresso);
    for (veiculos->First(); !veiculos->Eof(); veiculos->Next()) {
        const db::DataSet& v = *veiculos;
        // The plate only names the vehicle in the messages; the free text stands in when the plate
        // is Null.
        const QString placa = nulo(v, "placa_334") ? campo(v, "xTexto_90") : campo(v, "placa_334");
        // The length of the text is measured, not its value: "999999" passes and "1000000" is
        // refused.
        if (campo(v, "capKG_336").size() > 6)
            recusa(QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa +
                   QStringLiteral(" ultrapassou 6 caracteres."));
        if (!UFValida(campo(v, "uf_342")))
            recusa(QStringLiteral(".O campo UF Placa do Veículo ") + placa +
                   QStringLiteral(" está incorreto."));
        if (!UFValida(campo(v, "UF_349")))
            recusa(QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa +
                   QStringLiteral(" está incorreto."));
    }

    auto cabecalho = abre(conexao, tx2::SqlTagsCTe(), id_cte);
    // Without a header row the ICMS checks are skipped and the vehicles alone decide the result.
    if (!cabecalho->IsEmpty()) {
        const db::DataSet& c = *cabecalho;
        const auto vazio = [&c](const char* nome) {
            return campo(c, nome).isEmpty();
        };
        // A filled CST column tells that its group applies. The three groups are tested
        // independently, and within them a base, rate or value of "0.00" counts as filled.
        if (!nulo(c, "cst_609")) {
            if (vazio("vBC_610"))
                recusa(kBase);
            if (vazio("pICMS_611"))
                recusa(kAliquota);
            if (vazio("vICMS_612"))
                recusa(kValor);
        }
        if (!nulo(c, "cst_613")) {
            // Here a zero is refused as well, since this group exists for a reduced base.
            if (vazio("pRedBC_614") || campo(c, "pRedBC_614") == u"0.00")
                recusa(QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido."));
            if (vazio("vBC_615"))
                recusa(kBase);
            if (vazio("pICMS_616"))
                recusa(kAliquota);
            if (vazio("vICMS_617"))
                recusa(kValor);
        }
        if (!nulo(c, "cst_619")) {
            if (vazio("vBCSTRet_620"))
                recusa(kBase);
            if (vazio("vICMSSTRet_621"))
                recusa(kValor);
            if (vazio("pICMSSTRet_622"))
                recusa(kAliquota);
        }
    }
    return recusa.valido;
}

bool documentoVinculadoMDFe(db::Connection& conexao, core::Chave id_cte, core::Chave id_nota_fiscal,
                            QString* descricao) {
    db::Query q(nullptr, &conexao);
    // Only the first row is read, so the ORDER BY decides the answer: with one cancelled and one
    // authorised MDF-e, 'A' sorts as 0 before 'C' as 1 and the document counts as linked. Each OR
    // branch needs the other id to be 0, so two ids other than 0 match no row.
    q.SQL().SetText(QStringLiteral(R"(SELECT M.SITUACAO_MDFE,
       CASE M.SITUACAO_MDFE WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
            WHEN 'E' THEN 'Encerrada' WHEN 'C' THEN 'Cancelada' WHEN 'G' THEN 'Denegada'
            ELSE M.SITUACAO_MDFE END DESCRICAO_SITUACAO
  FROM XELPA_FIS.MDFE_DOCUMENTO D
  JOIN XELPA_FIS.MDFE M ON M.ID_MDFE = D.ID_MDFE
 WHERE (CAST(:ID_CTE AS numeric) = 0 AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)
    OR (CAST(:ID_NOTA_FISCAL AS numeric) = 0 AND D.ID_CTE = :ID_CTE)
 ORDER BY CASE WHEN M.SITUACAO_MDFE IN ('D', 'C') THEN 1 ELSE 0 END, M.ID_MDFE)"));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id_nota_fiscal);
    q.Open();
    if (q.IsEmpty())
        return false;
    // Also filled when the result is false because the MDF-e found is in 'D' or 'C'; left
    // untouched when there is none.
    if (descricao)
        *descricao = q.FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString();
    const QString situacao = q.FieldByName(QStringLiteral("SITUACAO_MDFE")).AsString();
    // A closed MDF-e ('E') still counts as a link.
    return situacao != u"D" && situacao != u"C";
}

bool cteComTituloRecebido(db::Connection& conexao, core::Chave id_cte) {
    auto q =
        abre(conexao,
             QStringLiteral("SELECT 1 FROM XELPA_FIS.CTE_TITULO_RECEBER T WHERE T.ID_CTE = :ID_CTE AND "
                            "xelpa_fin_pkg_titulo_receber.valor_recebido_todos(T.SEQUENCIAL_TITULO_RECEBER) "
                            "> 0 LIMIT 1"),
             id_cte);
    return !q->IsEmpty();
}

int documentoEmitidoForaSistema(db::Connection& conexao, core::Chave id_cte) {
    auto q = abre(conexao,
                  QStringLiteral("SELECT COALESCE(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FROM XELPA_FIS.CTE C "
                                 "JOIN XELPA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE "
                                 "WHERE C.ID_CTE = :ID_CTE"),
                  id_cte);
    // A CT-e without a matching category row gives 0 too, because the join drops it.
    return q->IsEmpty() ? 0 : int(q->Fields(0).AsInteger());
}

bool titulosReceberBaixados(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    // Searches for a counterexample: one title without a settlement date is enough to answer
    // false.
    q.SQL().SetText(QStringLiteral(R"(SELECT 1 FROM XELPA_FIN.TITULO_RECEBER T
  JOIN XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
 WHERE R.SEQUENCIAL_NOTA_SAIDA IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 9)
   AND T.DATA_BAIXA IS NULL
 LIMIT 1)"));
    q.Open();
    return q.IsEmpty();
}

QString SqlDacteTransportador() {
    // The GROUP BY folds repeated rows of the same vehicle into one. The descending order works on
    // the stored code, not on its description, so a '03' tractor is listed before its '00'
    // trailer.
    return QStringLiteral(R"(SELECT V.ID_CTE,
       CASE WHEN V.TIPO_RODADO = '00' THEN 'Reboque' ELSE 'Tração' END TIPO_VEICULO,
       CASE V.TIPO_RODADO WHEN '00' THEN 'Não Aplicável' WHEN '01' THEN 'Truck' WHEN '02' THEN 'Toco'
            WHEN '03' THEN 'Cavalo Mecânico' WHEN '04' THEN 'VAN' WHEN '05' THEN 'Utilitário'
            WHEN '06' THEN 'Outros' END TIPO_RODADO,
       V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO
  FROM XELPA_FIS.CTE_VEICULO V
 WHERE V.ID_CTE = :ID_CTE
 GROUP BY V.ID_CTE, V.TIPO_RODADO, V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO
 ORDER BY V.ID_CTE, V.TIPO_RODADO DESC, V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO)");
}

} // namespace edocs::cte
