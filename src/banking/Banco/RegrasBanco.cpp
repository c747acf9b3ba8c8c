/*
 * Answers the bank registry's questions with SQL queries and applies its defaults, copies and
 * deletes without touching a screen. The bank list calls the two dataset rules when a row is
 * inserted and before it is posted; the detail editor asks about homologation, default types and
 * map sizes before it allows an edit, a post or a delete. The functions keep no changing state
 * between calls. The copy and the delete need several statements and therefore wrap them in a unit
 * of work.
 */
#include "banking/Banco/RegrasBanco.h"

#include "framework/DetailEditorBase.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace banking {

namespace {

// The cheque positions and the other integer columns a new bank starts with at 0.
const char* const kZeradosNovoBanco[] = {
    "COLUNA_ANO_CHEQUE2",
    "COLUNA_VALOR_CHEQUE2",
    "COLUNA_NOMINAL_CHEQUE2",
    "COLUNA_DATA_CHEQUE2",
    "COLUNA_EXTENSO1_CHEQUE2",
    "COLUNA_EXTENSO2_CHEQUE2",
    "COLUNA_ANO_CHEQUE3",
    "COLUNA_DATA_CHEQUE3",
    "COLUNA_VALOR_CHEQUE3",
    "COLUNA_EXTENSO1_CHEQUE3",
    "COLUNA_EXTENSO2_CHEQUE3",
    "COLUNA_NOMINAL_CHEQUE3",
    "IMPRESSAO_OITAVOS",
    "COLUNA_ANO",
    "LINHA_ANO",
    "COLUNA_DATA",
    "COLUNA_NOMINAL",
    "COLUNA_EXTENSO2",
    "COLUNA_EXTENSO1",
    "COLUNA_VALOR",
    "QUANTIDADE_CHEQUES",
    "LINHA_DATA",
    "LINHA_NOMINAL",
    "LINHA_EXTENSO2",
    "LINHA_EXTENSO1",
    "LINHA_VALOR",
    "LARGURA",
    "QUANTIDADE_LINHAS",
};

// Existence test shared by the checks below: their queries select a constant 1, so whether a row
// came back is the whole answer.
bool temLinha(const QString& sql, const QVariantMap& valores) {
    const auto q = xelpa::AbreConsulta(sql, valores);
    return !q->IsEmpty();
}

} // namespace

// The first entry is also the layout PadroesNovoBanco gives a new bank, so reordering the list
// changes that default.
const QStringList& LeiautesPagFor() {
    static const QStringList leiautes{QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"),
                                      QStringLiteral("CNAB 400"), QStringLiteral("CNAB 500"),
                                      QStringLiteral("CNAB 600")};
    return leiautes;
}

// Writes into the row being inserted and does not post it, so the user can still change these
// values before saving. The dataset must carry every column named here.
void PadroesNovoBanco(db::DataSet& banco) {
    banco.FieldByName(QStringLiteral("BANCO_CORRESPONDENTE")).SetAsInteger(0);
    banco.FieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO")).SetAsString(QStringLiteral("B"));
    banco.FieldByName(QStringLiteral("NUMERO_DOCUMENTO_BOLETO")).SetAsString(QStringLiteral("T"));
    for (const char* coluna : kZeradosNovoBanco)
        banco.FieldByName(QLatin1String(coluna)).SetAsInteger(0);
    banco.FieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).SetAsInteger(4);
    banco.FieldByName(QStringLiteral("DESCRICAO_VENCIMENTO")).SetAsString(QStringLiteral("BOM PARA "));
    banco.FieldByName(QStringLiteral("LEIAUTE_PAGFOR")).SetAsString(LeiautesPagFor().first());
    banco.FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR")).SetAsInteger(1);
}

// An empty value, 0 and -3 all become 1, while 7 stays 7. Null is tested first, so the number is
// read only when there is one.
void AjustaNumeroInicialRemessa(db::DataSet& banco) {
    db::Field& numero = banco.FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
    if (numero.IsNull() || numero.AsInteger() < 1)
        numero.SetAsInteger(1);
}

// The two halves cover the two ways a bank is tied. If account 10 has a homologation record and
// names account 20 as its correspondent, the first half finds the bank of account 10 and the
// second, through the extra join, the bank of account 20.
bool BancoEmHomologacao(const QVariant& codigoBanco) {
    return temLinha(
        QStringLiteral(
            "SELECT 1\n"
            "  FROM xelpa_fin.homologacao_boleto h\n"
            "  JOIN xelpa_fin.conta_corrente c ON c.sequencial_conta_corrente = h.sequencial_conta_corrente\n"
            "  JOIN xelpa_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia\n"
            " WHERE a.codigo_banco = :CODIGO_BANCO\n"
            "UNION\n"
            "SELECT 1\n"
            "  FROM xelpa_fin.homologacao_boleto h\n"
            "  JOIN xelpa_fin.conta_corrente c ON c.sequencial_conta_corrente = h.sequencial_conta_corrente\n"
            "  JOIN xelpa_fin.conta_corrente cc ON cc.sequencial_conta_corrente = "
            "c.seq_conta_correspondente\n"
            "  JOIN xelpa_fin.agencia a ON a.sequencial_agencia = cc.sequencial_agencia\n"
            " WHERE a.codigo_banco = :CODIGO_BANCO"),
        {{QStringLiteral("CODIGO_BANCO"), codigoBanco}});
}

// The type being saved is excluded by its id, so storing the current default again does not
// conflict with itself. A null id is replaced by -1, because in SQL a comparison with null is
// never true and would hide an existing default.
bool ExisteOutroTipoPadrao(const QVariant& codigoBanco, const QVariant& idTipoCodBar) {
    return temLinha(
        QStringLiteral("SELECT 1 FROM xelpa_fin.tipo_codbar\n"
                       " WHERE codigo_banco = :CODIGO_BANCO\n"
                       "   AND codigo_barra_padrao = 1\n"
                       "   AND id_tipo_codbar <> :ID_TIPO_CODBAR"),
        {{QStringLiteral("CODIGO_BANCO"), codigoBanco},
         {QStringLiteral("ID_TIPO_CODBAR"), idTipoCodBar.isNull() ? QVariant(-1) : idTipoCodBar}});
}

// An empty name is refused without a query.
bool NomeCampoValido(const QString& nomeCampo) {
    if (nomeCampo.isEmpty())
        return false;
    return temLinha(
        QStringLiteral("SELECT 1 FROM xelpa_fin.v_campo_titulo_pagar_modalidade WHERE nome_campo = :NOME"),
        {{QStringLiteral("NOME"), nomeCampo}});
}

// With stored orders 1, 2 and 5 the result is 6: gaps are not filled. Without rows max is null,
// and coalesce turns it into 0, hence 1. Orders are counted separately for each kind within the
// type.
int ProximaOrdemCampo(const QVariant& idTipoCodBar, int tipo) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT coalesce(max(ordem), 0) + 1 AS ordem\n"
                       "  FROM xelpa_fin.config_boleto\n"
                       " WHERE id_tipo_codbar = :ID_TIPO_CODBAR AND tipo = :TIPO"),
        {{QStringLiteral("ID_TIPO_CODBAR"), idTipoCodBar}, {QStringLiteral("TIPO"), tipo}});
    return q->FieldByName(QStringLiteral("ORDEM")).AsInteger();
}

// An aggregate without grouping returns one row even when nothing matches, so the field can be
// read without an emptiness check.
int QuantidadeCamposTipo(const QVariant& idTipoCodBar) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT count(1) AS quantidade FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = :ID"),
        {{QStringLiteral("ID"), idTipoCodBar}});
    return q->FieldByName(QStringLiteral("QUANTIDADE")).AsInteger();
}

// Nothing means that no bank was found; a bank that exists with a blank name still yields a value.
// A missing code is answered without a query.
std::optional<QString> NomeDoBanco(const QVariant& codigoBanco) {
    if (codigoBanco.isNull() || !codigoBanco.isValid())
        return std::nullopt;
    const auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT nome FROM xelpa_fin.banco WHERE codigo_banco = :CODIGO"),
                            {{QStringLiteral("CODIGO"), codigoBanco}});
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("NOME")).AsString();
}

// The result is set inside the unit of work and returned after it, so an id reaches the caller
// only when the whole unit has ended without an exception.
std::optional<core::Chave> CopiaTipoCodBar(const QVariant& idTipoOrigem, const QVariant& codigoBancoDestino) {
    std::optional<core::Chave> novo;
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        const auto origem = xelpa::AbreConsulta(
            QStringLiteral("SELECT descricao FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = :ID"),
            {{QStringLiteral("ID"), idTipoOrigem}});
        // Leaving here ends the lambda before anything is written, and the result stays empty.
        if (origem->IsEmpty())
            return;
        // The new id is drawn first because both the type and its field rows need it.
        const core::Chave id = xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TIPO_CODBAR"));
        // A copy is never the bank's default.
        xelpa::ExecutaSql(
            QStringLiteral("INSERT INTO xelpa_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao)\n"
                           "VALUES (:ID, :BANCO, :DESCRICAO)"),
            {{QStringLiteral("ID"), id.valor()},
             {QStringLiteral("BANCO"), codigoBancoDestino},
             {QStringLiteral("DESCRICAO"), origem->FieldByName(QStringLiteral("DESCRICAO")).Value()}});
        // One statement copies the whole map. Each row gets its own key from the sequence, and the
        // new type and destination bank replace the source's, while kind, order, position and size
        // are carried over unchanged.
        xelpa::ExecutaSql(
            QStringLiteral(
                "INSERT INTO xelpa_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, "
                "codigo_banco,\n"
                "                                    ordem, descricao, nome_campo, posicao, tamanho, tipo)\n"
                "SELECT nextval('xelpa_fin.sq_config_boleto'), :ID, :BANCO, ordem, descricao, nome_campo,\n"
                "       posicao, tamanho, tipo\n"
                "  FROM xelpa_fin.config_boleto\n"
                " WHERE id_tipo_codbar = :ORIGEM\n"
                " ORDER BY tipo, ordem, sequencial_config_boleto"),
            {{QStringLiteral("ID"), id.valor()},
             {QStringLiteral("BANCO"), codigoBancoDestino},
             {QStringLiteral("ORIGEM"), idTipoOrigem}});
        novo = id;
    });
    return novo;
}

// The map rows go before the type they refer to, and the commit comes last, after both deletes.
void ExcluiTipoCodBar(db::DataSet& tipos) {
    // Read before the delete, while the row is still the current one.
    const QVariant id = tipos.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value();
    db::UnitOfWork unit(tipos);
    xelpa::ExecutaSql(QStringLiteral("DELETE FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = :ID"),
                      {{QStringLiteral("ID"), id}});
    xelpa::ExcluiRegistroAtual(tipos, {});
    unit.Commit();
}

// Exactly one of the two texts is filled: the message on a refusal, the description on acceptance.
// The left join keeps a history that has no movement kind, so it is not reported as nonexistent.
ChecagemHistorico ChecaHistoricoBancario(const QVariant& codigo, TipoHistorico tipo) {
    ChecagemHistorico r;
    const auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT h.descricao, e.tipo\n"
                                           "  FROM xelpa_fin.historico_bancario h\n"
                                           "  LEFT JOIN xelpa_fin.especie_movimento e\n"
                                           "    ON e.codigo_especie_movimento = h.codigo_especie_movimento\n"
                                           " WHERE h.codigo_historico_bancario = :CODIGO"),
                            {{QStringLiteral("CODIGO"), codigo}});
    if (q->IsEmpty()) {
        r.mensagem = QStringLiteral("Histórico Bancário Inexistente.");
        return r;
    }
    const bool credito = tipo == TipoHistorico::Credito;
    // A credit box accepts kind C and a debit box kind D; a history of the other kind is refused
    // with the message of the box that asked.
    if (q->FieldByName(QStringLiteral("TIPO")).AsString() != (credito ? u"C" : u"D")) {
        r.mensagem = credito ? QStringLiteral("Histórico Bancário não é do tipo 'Crédito'.")
                             : QStringLiteral("Histórico Bancário não é do tipo 'Débito'.");
        return r;
    }
    r.aceito = true;
    r.descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    return r;
}

} // namespace banking
