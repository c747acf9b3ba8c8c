/*
 * Decides what happens when tax-related edits of an invoice item change, and writes the outcome
 * back to the item. Most edits follow one path: small SQL lookups gather facts, a function without
 * side effects turns them into a result struct, and an apply function writes that struct into the
 * dataset, shows messages or opens and closes widgets. The CFOP check reaches its lookups through
 * an interface, so its rule can run without a database. No state is kept between calls; the item's
 * dataset is what carries data from one edit to the next. The order is therefore evaluate first,
 * apply second, and a refusal reaches the caller as a flag or a message in the result.
 */
#include "invoice_items/ItemImpostosEdicao.h"

#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/RegraImpostoItem.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"

#include <QCheckBox>
#include <QLabel>
#include <QPalette>

#include <QLoggingCategory>
#include <exception>

// Used by ValorOuZero to report lookups that failed and were read as 0.
Q_LOGGING_CATEGORY(lcItemImpostos, "xelpa.invoice_items.item_impostos")

namespace invoice_items {

using core::Decimal;

// A const at namespace scope is normally private to its source file; the extern declaration in the
// included header is what makes these four messages linkable from elsewhere.
const QString kMsgCfopInexistente = QStringLiteral("CFOP inexistente !");
const QString kMsgCfopDentroEstado =
    QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!");
const QString kMsgCfopExportacao =
    QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !");
const QString kMsgCfopForaEstado = QStringLiteral("Não pode utilizar este CFOP, pois não é Fora do Estado!");

namespace {

// Common gate for values that may be Null, text or numeric. Null and text that is not a number
// both give an empty optional, so callers must decide what a missing number means before using it.
std::optional<Decimal> Numero(const QVariant& v) {
    if (db::IsNull(v))
        return std::nullopt;
    // Only text is trimmed, so " 1102 " is read as 1102; other variant types go to the conversion
    // unchanged.
    return core::DecimalFromVariant(v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
}

// Numeric CFOPs get their normalized form, so the same code reads alike whether it came as text or
// as a number. Anything else is shown as it was typed.
QString TextoCfop(const QVariant& cfop) {
    const auto n = Numero(cfop);
    return n ? n->Normalized().ToString() : cfop.toString();
}

// Opens a one-row statement with the CFOP bound; none when the CFOP is not a number.
bool AbreComCfop(db::Query& q, const QString& sql, const QVariant& cfop) {
    // A false result covers both a CFOP that is not a number, where no query is run, and a query
    // with no row. Callers may read the fields only after true.
    const auto n = Numero(cfop);
    if (!n)
        return false;
    AbreConsulta(q, sql, {{QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QVariant::fromValue(*n)}});
    return !q.IsEmpty();
}

} // namespace

// Formats the CFOP through TextoCfop, so a code that is not numeric still appears in the message
// as typed.
QString MensagemCfopSemCredito(const QVariant& cfop) {
    return QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de "
                          "Natureza de Operação, para o CFOP ") +
           TextoCfop(cfop) + QStringLiteral("! Por favor, verifique!");
}

ResultadoValidacao FonteCfopBanco::ValidaCfop(const QVariant& cfop) {
    return ValidaCfopEntrada(cfop);
}

// Each grouped subquery reduces the links of a CFOP to one row, which avoids multiplying bases by
// types. A CFOP linked to bases 2 and 5 yields base 2. The left joins let one side be missing and
// come back Null, while the WHERE drops the row when both are missing; AvaliaCfopItem refuses
// either case.
std::optional<CreditoCfop> FonteCfopBanco::Credito(const QVariant& cfop) {
    db::Query q(nullptr);
    if (!AbreComCfop(
            q,
            QStringLiteral(
                "SELECT b.codigo_base_credito, bp.descricao AS descricao_base_credito,"
                "       t.codigo_tipo_credito, tp.descricao AS descricao_tipo_credito"
                "  FROM xelpa_mat.natureza_operacao n"
                "  LEFT JOIN (SELECT codigo_natureza_operacao, MIN(codigo_base_credito) AS "
                "codigo_base_credito"
                "               FROM xelpa_fis.base_credito_cfop GROUP BY codigo_natureza_operacao) b"
                "         ON b.codigo_natureza_operacao = n.codigo_natureza_operacao"
                "  LEFT JOIN (SELECT codigo_natureza_operacao, MIN(codigo_tipo_credito) AS "
                "codigo_tipo_credito"
                "               FROM xelpa_fis.tipo_credito_cfop GROUP BY codigo_natureza_operacao) t"
                "         ON t.codigo_natureza_operacao = n.codigo_natureza_operacao"
                "  LEFT JOIN xelpa_fis.base_credito_pis_cofins bp ON bp.codigo_credito = "
                "b.codigo_base_credito"
                "  LEFT JOIN xelpa_fis.tipo_credito_pis_cofins tp ON tp.codigo_credito = "
                "t.codigo_tipo_credito"
                " WHERE n.codigo_natureza_operacao = :CODIGO_NATUREZA_OPERACAO"
                "   AND (b.codigo_base_credito IS NOT NULL OR t.codigo_tipo_credito IS NOT NULL)"
                " ORDER BY b.codigo_base_credito, t.codigo_tipo_credito"),
            cfop))
        return std::nullopt;
    // Fields are read by position, so the SELECT list must keep the order of the members of
    // CreditoCfop: base, its description, type, its description.
    return CreditoCfop{q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).Value()};
}

std::optional<NaturezaCfop> FonteCfopBanco::Natureza(const QVariant& cfop) {
    db::Query q(nullptr);
    if (!AbreComCfop(q,
                     QStringLiteral("SELECT tipo_natureza, nome FROM xelpa_mat.natureza_operacao"
                                    " WHERE codigo_natureza_operacao = :CODIGO_NATUREZA_OPERACAO"),
                     cfop))
        return std::nullopt;
    return NaturezaCfop{q.Fields(0).AsString(), q.Fields(1).AsString()};
}

// Checks run from the cheapest to the most specific and the first refusal ends them: empty edit,
// registry validation, credit setup, existence of the CFOP, then the match between its nature and
// the two states. Companies with paisIva set skip all but the empty and existence checks.
ResultadoCfop AvaliaCfopItem(const EntradaCfop& e, FonteCfop& fonte) {
    ResultadoCfop r;
    // Returns a copy of r, so a flag that must accompany the refusal, such as limpaCreditos, has
    // to be set before this is called.
    const auto recusa = [&](const QString& mensagem) {
        r.ok = false;
        r.mensagem = mensagem;
        return r;
    };
    // A Null or blank CFOP fails without any message; the field is merely cleared and the caller
    // learns of it from ok.
    if (db::IsNull(e.cfop) || e.cfop.toString().trimmed().isEmpty()) {
        r.ok = false;
        r.limpaCfop = true;
        return r;
    }
    if (!e.paisIva) {
        r.validacao = fonte.ValidaCfop(e.cfop);
        // The validation result carries its own message. Leaving mensagem empty here keeps
        // AplicaCfopItem from showing a second dialog.
        if (!r.validacao.ok) {
            r.ok = false;
            return r;
        }
        const std::optional<CreditoCfop> credito = fonte.Credito(e.cfop);
        // Both halves are required: a CFOP with a base but no type is refused just like one with
        // neither, and the item's four credit fields are cleared.
        if (!credito || db::IsNull(credito->base) || db::IsNull(credito->tipo)) {
            r.limpaCreditos = true;
            return recusa(MensagemCfopSemCredito(e.cfop));
        }
        // Re-entering the same CFOP keeps the base and type the user chose.
        const bool mudou = Numero(e.cfopAnterior).value_or(Decimal()) != Numero(e.cfop).value_or(Decimal());
        r.credito = *credito;
        // With CFOP 1102 entered again and a base already stored, mudou is false and the base
        // stays; if the stored base is Null it is filled in anyway. A Null previous CFOP counts as
        // 0, so a first entry is a change. Base and type are decided separately.
        r.copiaBase = mudou || db::IsNull(e.baseAtual);
        r.copiaTipo = mudou || db::IsNull(e.tipoAtual);
    }
    const std::optional<NaturezaCfop> natureza = fonte.Natureza(e.cfop);
    if (!natureza)
        return recusa(kMsgCfopInexistente);
    // Freight leaves here with ok still true and descricao unset, so the stored description is not
    // touched, while the credits chosen above are still copied.
    if (e.frete)
        return r;
    if (!e.paisIva) {
        // A company and partner both in SP need a CFOP of type "DE", SP with partner "EX" needs
        // "EI", and SP with RJ needs "FE". PesquisaCfop filters its list by the same mapping, so
        // the two must change together.
        const bool mesmoEstado = e.ufEmpresa == e.ufParceiro;
        const bool exterior = e.ufParceiro == u"EX";
        if (mesmoEstado && natureza->tipo != u"DE")
            return recusa(kMsgCfopDentroEstado);
        if (exterior && natureza->tipo != u"EI")
            return recusa(kMsgCfopExportacao);
        if (!mesmoEstado && !exterior && natureza->tipo != u"FE")
            return recusa(kMsgCfopForaEstado);
    }
    r.descricao = natureza->nome;
    return r;
}

// Clears come first, then copied values, and the dialogs last, so the item already holds its new
// values while a message is open.
bool AplicaCfopItem(db::DataSet& item, const ResultadoCfop& r) {
    const auto campo = [&](const char* nome) -> db::Field& {
        return item.FieldByName(QLatin1String(nome));
    };
    // Clearing is done only on an item already being edited. A browsing item is not put into edit
    // state merely to empty its fields.
    const bool editando = item.State() == db::DataSetState::Edit || item.State() == db::DataSetState::Insert;
    if (r.limpaCfop && editando)
        campo("CODIGO_NATUREZA_OPERACAO").Clear();
    if (r.limpaCreditos && editando)
        for (const char* nome : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO",
                                 "DESCRICAO_TIPO_CREDITO"})
            campo(nome).Clear();
    // Edit is called only when there is something to write, so a refusal that copies nothing
    // leaves a browsing item in browse state. It must precede the writes below.
    if ((r.copiaBase || r.copiaTipo || r.descricao) && !editando)
        item.Edit();
    if (r.copiaBase) {
        campo("CODIGO_BASE_CREDITO").SetValue(r.credito.base);
        campo("DESCRICAO_BASE_CREDITO").SetValue(r.credito.descricaoBase);
    }
    if (r.copiaTipo) {
        campo("CODIGO_TIPO_CREDITO").SetValue(r.credito.tipo);
        campo("DESCRICAO_TIPO_CREDITO").SetValue(r.credito.descricaoTipo);
    }
    // Tests whether a description was set, not whether it has text, so a CFOP with an empty name
    // overwrites the old description.
    if (r.descricao)
        campo("DESCRICAO_NATUREZA_OPERACAO").SetAsString(*r.descricao);
    if (!r.validacao.ok)
        MostraMensagem(r.validacao);
    if (!r.mensagem.isEmpty())
        ui::MessageDlg(r.mensagem, ui::mtError, ui::mbOK);
    return r.ok;
}

bool AbaDifalVisivel(const QVariant& cfop, bool cteDifal) {
    // The test looks at the first character of the text: 2102 and 3102 show the tab, while 1102
    // shows it only when cteDifal is true.
    const QString texto = TextoCfop(cfop);
    return cteDifal || texto.startsWith(u'2') || texto.startsWith(u'3');
}

// ---------------------------------------------------------------------------------------------
// Print observation

namespace {

// Enabled with the window colour, or disabled with the menu colour.
void AbreControle(QWidget* w, bool aberto) {
    // Lookups by object name give null when a form lacks the control, so a missing widget is
    // skipped.
    if (!w)
        return;
    w->setEnabled(aberto);
    // The palette is copied, changed in one role and set back, which keeps the widget's other
    // colours.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, aberto ? ui::EditableColor() : ui::ReadOnlyColor());
    w->setPalette(p);
}

} // namespace

// Works in two steps: whether the box is enabled depends only on the invoice status and the lock,
// while the action on it depends on how the code moved between tax types. Without a change of code
// the box keeps its tick.
ObservacaoLivros AvaliaObservacaoLivros(const QString& situacaoNota, bool bloqueio, bool codigoMudou,
                                        const QString& codigoAnterior, int tipoAnterior, int tipoNovo) {
    ObservacaoLivros o;
    if (situacaoNota == u"F")
        return o;
    o.habilitada = !bloqueio;
    if (!codigoMudou)
        return o;
    // An empty previous code asks for a click whatever the types are. Otherwise only crossing the
    // border of type 1 matters: from 2 to 1 ticks the box, or unticks it under a lock, from 1 to 2
    // asks for a click, and from 2 to 3 does nothing.
    if (codigoAnterior.trimmed().isEmpty())
        o.acao = AcaoObservacao::Clique;
    else if (tipoAnterior != 1 && tipoNovo == 1)
        o.acao = bloqueio ? AcaoObservacao::Desmarca : AcaoObservacao::Marca;
    else if (tipoAnterior == 1 && tipoNovo != 1)
        o.acao = AcaoObservacao::Clique;
    return o;
}

// The trimmed code is bound as text, so leading zeros count: "090" is looked up as "090" and not
// as 90.
int TipoTributacaoIcms(const QString& cst) {
    return int(PrimeiroValor(QStringLiteral("SELECT codigo_tipo_tributacao FROM xelpa_fis.situacao_tributaria"
                                            " WHERE codigo_situacao_tributaria = :cst"),
                             {{QStringLiteral("cst"), cst.trimmed()}})
                   .ToInt64(core::RoundingMode::HalfEven));
}

// Opening only changes the widgets. Closing also empties the description label and, on an item
// being edited, resets the stored observation values.
void HabilitaObservacaoLivros(QWidget* form, db::DataSet& item, bool habilita) {
    for (const char* nome : {"DBEditObsAliq", "DBEditCSTOBS", "DBEditObsAliqRed", "DBEditObsBase",
                             "DBEditObsValor", "b_cst_obsicms"})
        AbreControle(form->findChild<QWidget*>(QLatin1String(nome)), habilita);
    if (habilita)
        return;
    // The code's description: the label bound to it.
    for (QWidget* w : ControlesDoCampo(form, QStringLiteral("DESC_CST_OBS_ICMS")))
        if (auto* descricao = qobject_cast<QLabel*>(w))
            descricao->clear();
    // The widgets are already closed at this point; the check protects only the writes to the
    // dataset.
    const bool editando = item.State() == db::DataSetState::Edit || item.State() == db::DataSetState::Insert;
    if (!editando)
        return;
    // A field is written only when it changes (Null read as 0), so an untouched item stays unchanged.
    for (const char* campo :
         {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
          "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_LIVROS"}) {
        db::Field& f = item.FieldByName(QLatin1String(campo));
        if (!f.IsNull() && !f.AsBCD().IsZero())
            f.SetAsBCD(0);
    }
    // The code goes back to Null rather than to 0 like the numeric fields above.
    if (db::Field& cst = item.FieldByName(QStringLiteral("IMPRIME_OBS_CST_ICMS_NOTA")); !cst.IsNull())
        cst.Clear();
}

// ---------------------------------------------------------------------------------------------
// IVA

SaidaIva AvaliaSaidaIva(EdicaoIva edicao, bool mudou, bool incisoFocavel) {
    // By default the computation runs, and the branches decide what it may refresh. An edit left
    // without a change asks for no refresh, except the rubro when the inciso edit can take the
    // focus.
    SaidaIva s;
    switch (edicao) {
    case EdicaoIva::Rubro:
        s.chaves.atualizaBase = s.chaves.atualizaValorImposto = mudou || incisoFocavel;
        break;
    case EdicaoIva::Aliquota:
        // A new rate refreshes both base and tax and, unlike a typed base or tax, does not mark
        // the item as changed by hand.
        s.chaves.atualizaBase = s.chaves.atualizaValorImposto = mudou;
        break;
    case EdicaoIva::Base:
        // The typed base stays; the tax follows it.
        s.chaves.atualizaValorImposto = mudou;
        s.manual = mudou;
        break;
    case EdicaoIva::Imposto:
        // A typed tax amount is the final value, so the computation is skipped; running it could
        // replace what the user entered.
        s.verifica = false;
        s.manual = mudou;
        break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Searches

Pesquisa PesquisaCfop(bool frete, const QString& ufEmpresa, const QString& ufParceiro) {
    Pesquisa p;
    // Description comes first and code second, which matches the defaults of Pesquisa: search
    // column 1, return column 2.
    p.sql = QStringLiteral("SELECT nome AS \"Descrição\", codigo_natureza_operacao AS \"Código\""
                           "  FROM xelpa_mat.natureza_operacao WHERE operacao = 'E'");
    if (!frete) {
        p.sql += QStringLiteral(" AND tipo_natureza = :tipo_natureza");
        // "EX" is tested before equal states, so a foreign partner gets the "EI" list. SP with RJ
        // binds "FE". The placeholder and its value are added together, since a freight search has
        // neither.
        p.valores.insert(QStringLiteral("tipo_natureza"), ufParceiro == u"EX"       ? QStringLiteral("EI")
                                                          : ufEmpresa == ufParceiro ? QStringLiteral("DE")
                                                                                    : QStringLiteral("FE"));
    }
    p.sql += QStringLiteral(" ORDER BY nome");
    return p;
}

// Nothing is bound, and the column order fits the default result and search columns of Pesquisa.
Pesquisa PesquisaSituacaoIcms() {
    return {QStringLiteral("SELECT descricao AS \"Descrição\", codigo_situacao_tributaria AS \"Código\""
                           "  FROM xelpa_fis.situacao_tributaria ORDER BY descricao"),
            {}};
}

Pesquisa PesquisaSituacaoIpi() {
    return {
        QStringLiteral("SELECT descricao AS \"Descrição\", codigo_situacao_ipi AS \"Código\""
                       "  FROM xelpa_fis.situacao_tributaria_ipi WHERE operacao = 'E' ORDER BY descricao"),
        {}};
}

// Here the code is the first column and the description the second, so the defaults are overridden
// with 1 and 2. Swapping the columns without these numbers would return the description as the
// code.
Pesquisa PesquisaSituacaoPisCofins() {
    return {
        QStringLiteral("SELECT cst.codigo_situacao_pis_cofins AS \"Código\", cst.descricao AS \"Descrição\""
                       "  FROM xelpa_fis.situacao_tributaria_pis_cofins cst WHERE cst.operacao = 'E'"
                       " ORDER BY 1"),
        {},
        1,
        2};
}

namespace {

// Table and column names cannot be bound as parameters, so they are inserted into the text; the
// callers in this file pass fixed literals. The CFOP, which comes from the user, is bound.
Pesquisa PesquisaCredito(const char* tabela, const char* ligacao, const char* coluna, const QVariant& cfop) {
    Pesquisa p;
    p.sql = QStringLiteral("SELECT t.codigo_credito AS \"Código\", t.descricao AS \"Descrição\""
                           "  FROM xelpa_fis.%1 t, xelpa_fis.%2 tc"
                           " WHERE t.codigo_credito = tc.%3"
                           "   AND tc.codigo_natureza_operacao = :codigo_natureza_operacao"
                           " ORDER BY t.codigo_credito")
                .arg(QLatin1String(tabela), QLatin1String(ligacao), QLatin1String(coluna));
    // A CFOP that is not a number matches no row.
    const auto n = Numero(cfop);
    // Comparing a column with Null is not true in SQL, so an unreadable CFOP gives an empty list
    // instead of an error.
    p.valores.insert(QStringLiteral("codigo_natureza_operacao"), n ? QVariant::fromValue(*n) : QVariant());
    p.resultado = 1;
    p.campoPadrao = 2;
    return p;
}

} // namespace

// Lists every base linked to the CFOP, whereas FonteCfopBanco::Credito takes the smallest one as
// the default. Both read the same link table, so the default is among the choices.
Pesquisa PesquisaBaseCredito(const QVariant& cfop) {
    return PesquisaCredito("base_credito_pis_cofins", "base_credito_cfop", "codigo_base_credito", cfop);
}

Pesquisa PesquisaTipoCredito(const QVariant& cfop) {
    return PesquisaCredito("tipo_credito_pis_cofins", "tipo_credito_cfop", "codigo_tipo_credito", cfop);
}

// ---------------------------------------------------------------------------------------------
// PIS/COFINS code

std::optional<PadraoPisCofins> BuscaPadraoPisCofins(const QString& cst, const QVariant& empresa) {
    // Codes are compared as numbers, so "01" and "1" find the same row. Text that is not a number
    // ends here without a query.
    const auto codigo = Numero(cst);
    if (!codigo)
        return std::nullopt;
    db::Query q(nullptr);
    q.SetFetchBlockSize(0);
    // A company regime of 1 or Null selects the non-cumulative rates, any other value the
    // cumulative ones. In the WHERE, the CASE casts a stored code only after the pattern shows it
    // is all digits; a bare cast would fail the whole query on one code with letters.
    q.SQL().Add(QStringLiteral(
        "SELECT s.codigo_tipo_tributacao, s.incide_custo_medio,"
        "       CASE WHEN coalesce(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_pis_nao_cumulativo"
        "            ELSE s.aliq_pis_cumulativo END AS aliq_pis_default,"
        "       CASE WHEN coalesce(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_cofins_nao_cumulativo"
        "            ELSE s.aliq_cofins_cumulativo END AS aliq_cofins_default,"
        "       coalesce(s.possui_excecao_base_pis_cofins, 0), coalesce(s.deduz_icms_base_pis, 0),"
        "       coalesce(s.deduz_icms_base_cofins, 0), coalesce(s.deduz_fecp_base_pis, 0),"
        "       coalesce(s.deduz_fecp_base_cofins, 0)"
        "  FROM xelpa_fis.situacao_tributaria_pis_cofins s, xelpa_fis.empresa e"
        " WHERE CASE WHEN trim(s.codigo_situacao_pis_cofins) ~ '^[0-9]+$'"
        "            THEN CAST(trim(s.codigo_situacao_pis_cofins) AS numeric) END = :CODIGO"
        "   AND e.codigo_empresa = :CODIGO_EMPRESA"
        " LIMIT 1"));
    q.ParamByName(QStringLiteral("CODIGO")).SetAsBCD(*codigo);
    // A company that is missing or not a number is searched as 0.
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsBCD(Numero(empresa).value_or(Decimal()));
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    // Reads by column position; the indexes below follow the SELECT list, so a column added in the
    // middle shifts all the later ones.
    const auto inteiro = [&](int i) {
        return q.Fields(i).AsInteger();
    };
    PadraoPisCofins p;
    p.tipoTributacao = inteiro(0);
    p.incideCustoMedio = inteiro(1);
    p.aliquotaPis = q.Fields(2).AsBCD();
    p.aliquotaCofins = q.Fields(3).AsBCD();
    p.possuiExcecao = inteiro(4);
    p.deduzIcmsPis = inteiro(5);
    p.deduzIcmsCofins = inteiro(6);
    p.deduzFecpPis = inteiro(7);
    p.deduzFecpCofins = inteiro(8);
    return p;
}

// Does not call Edit itself, so the caller brings the item in a state that accepts writes.
void AplicaPadraoPisCofins(db::DataSet& item, const PadraoPisCofins& p, bool codigoMudou) {
    const auto grava = [&](const char* nome, const Decimal& v) {
        item.FieldByName(QLatin1String(nome)).SetAsBCD(v);
    };
    grava("POSSUI_EXCECAO_BASE_PIS_COFINS", p.possuiExcecao);
    grava("DEDUZ_ICMS_BASE_PIS", p.deduzIcmsPis);
    grava("DEDUZ_ICMS_BASE_COFINS", p.deduzIcmsCofins);
    grava("DEDUZ_FECP_BASE_PIS", p.deduzFecpPis);
    grava("DEDUZ_FECP_BASE_COFINS", p.deduzFecpCofins);
    // The rates are defaults for a new code only. Confirming the same code refreshes the flags but
    // keeps a rate the user has typed.
    if (codigoMudou) {
        grava("ALIQUOTA_PERCENTUAL_PIS", p.aliquotaPis);
        grava("ALIQUOTA_PERCENTUAL_COFINS", p.aliquotaCofins);
    }
}

// ---------------------------------------------------------------------------------------------
// PIS/COFINS credit rate

Decimal AliquotaPisCofins(const Decimal& creditoPresumido, const Decimal& aliquota) {
    // With a rate of 7.6 and no presumed credit the result is 0.076. With a presumed credit of 60
    // it is 60 x 0.076 / 100 = 0.0456. A presumed credit of 0 or below uses the plain rate.
    const Decimal taxa = Decimal::Div(aliquota, 100, 10, core::RoundingMode::HalfEven);
    if (creditoPresumido > 0)
        return Decimal::Div(creditoPresumido * taxa, 100, 10, core::RoundingMode::HalfEven).Normalized();
    return taxa.Normalized();
}

namespace {

// The first column of a one-row statement, 0 when there is no row, a Null value or any error.
Decimal ValorOuZero(const char* nome, const QString& sql, const QVariantMap& valores) {
    // The warning lets a 0 caused by a failure be told apart from a stored 0. The name passed in
    // serves only the log.
    try {
        return PrimeiroValor(sql, valores);
    } catch (const std::exception& e) {
        qCWarning(lcItemImpostos, "%s: a busca falhou e foi lida como 0: %s", nome, e.what());
        return Decimal();
    }
}

} // namespace

Decimal BuscaAliquotaPisCofins(const db::DataSet& item, int imposto) {
    // A field absent from the dataset reads as 0, like a Null one, so the lookups simply find no
    // match for it.
    const auto campo = [&](const char* nome) {
        const db::Field* f = item.FindField(QLatin1String(nome));
        return NumeroOuZero(f ? f->Value() : QVariant());
    };
    // The classification of the product takes precedence and that of the material fills in when it
    // is Null. The left joins keep the material's row even when it has no product or no
    // classification.
    const Decimal fator = ValorOuZero(
        "credito presumido",
        QStringLiteral("SELECT coalesce(cp.credito_presumido_pis_cofins, cm.credito_presumido_pis_cofins)"
                       "  FROM xelpa_mat.material m"
                       "  LEFT JOIN xelpa_fis.classificacao_fiscal cm"
                       "         ON cm.id_classificacao_fiscal = m.id_classificacao_fiscal"
                       "  LEFT JOIN xelpa_ven.produto p ON p.codigo_material = m.codigo_material"
                       "  LEFT JOIN xelpa_fis.classificacao_fiscal cp"
                       "         ON cp.id_classificacao_fiscal = p.id_classificacao_fiscal"
                       " WHERE m.codigo_material = :codigo_material"
                       " LIMIT 1"),
        {{QStringLiteral("codigo_material"), campo("CODIGO_MATERIAL")}});
    // A row without a company applies to all of them, but NULLS LAST puts the company's own row
    // first. For company 3 with a row of its own and a general one, the row of company 3 wins.
    const Decimal aliquota =
        ValorOuZero("aliquota da observacao",
                    QStringLiteral("SELECT obs.aliquota FROM xelpa_mat.observacao_imposto obs"
                                   " WHERE obs.sequencial_natureza_operacao = :cfop"
                                   "   AND obs.codigo_tipo_imposto = :imposto"
                                   "   AND coalesce(obs.codigo_empresa, :codigo_empresa) = :codigo_empresa"
                                   " ORDER BY obs.codigo_empresa NULLS LAST"
                                   " LIMIT 1"),
                    {{QStringLiteral("cfop"), campo("CODIGO_NATUREZA_OPERACAO")},
                     {QStringLiteral("imposto"), imposto},
                     {QStringLiteral("codigo_empresa"), campo("CODIGO_EMPRESA")}});
    // The two failures differ in effect: a presumed credit read as 0 leaves the plain rate, while
    // a rate read as 0 makes the whole result 0.
    return AliquotaPisCofins(fator, aliquota);
}

// ---------------------------------------------------------------------------------------------
// Desonerated ICMS

ResultadoDesoneracao CalculaDesoneracaoIcms(const EntradaDesoneracao& e) {
    // All three formulas are computed up front and the rules below only pick one. The chain goes
    // from registration or public body, to the billing method, to the benefit requirement, and
    // last to tax type and resolution.
    const FormulasDesoneracao f =
        CalculaFormulasDesoneracao(e.aliquota, e.base, e.valorMercadoria, e.reducao);
    enum class Formula { F1, F2, F3 };
    const auto define = [&](Formula formula, int motivo, bool comAjuste) {
        ResultadoDesoneracao r;
        // A rate of 100 % leaves nothing to divide by: refused, the item keeps its values.
        if (formula != Formula::F1 && !f.mensagem.isEmpty()) {
            r.efeito = ResultadoDesoneracao::Efeito::Recusado;
            r.mensagem = f.mensagem;
            return r;
        }
        r.efeito = ResultadoDesoneracao::Efeito::Define;
        r.valor = formula == Formula::F1 ? f.f1 : formula == Formula::F2 ? f.f2 : f.f3;
        // A value of 0 is still a Define, which overwrites the stored amount, but it carries no
        // motive and no adjustment code.
        if (r.valor > 0) {
            r.motivo = motivo;
            if (comAjuste)
                r.ajuste = e.ajuste;
        }
        return r;
    };
    // Asks for clearing only when an amount above 0 is stored; otherwise the result is no effect
    // and the item is not written.
    const auto limpa = [&] {
        ResultadoDesoneracao r;
        if (e.valorAtual > 0)
            r.efeito = ResultadoDesoneracao::Efeito::Limpa;
        return r;
    };
    // With deferral 0 and a reduction type above 0, a reduction above 0 uses F3 and a reduction of
    // 0 clears. With deferral 1 it is F2 whatever the reduction type. Every other combination
    // clears.
    const auto reducao = [&] {
        if (e.diferimento == 0 && e.tipoReducao > 0)
            return e.reducao > 0 ? define(Formula::F3, 9, true) : limpa();
        return e.diferimento == 1 ? define(Formula::F2, 9, true) : limpa();
    };

    const QString& m = e.metodo;
    const bool metodoM = m == u"METODO_M";
    // For these two methods a registration valid on the entry date, the last day included, or a
    // public body settles the matter before the benefit requirement is looked at. Motive 8 is for
    // a public body with no registration; every other case here gets 7.
    if (metodoM || m == u"METODO_H") {
        const bool suframaValida = !e.suframa.isEmpty() && e.dataEntrada <= e.validadeSuframa;
        if (suframaValida || e.orgaoPublico == 1)
            return define(Formula::F1, e.orgaoPublico == 1 && e.suframa.isEmpty() ? 8 : 7, false);
    }
    // Under these two methods a partner with a registration leaves the item exactly as it is: the
    // empty result neither sets nor clears.
    const bool metodoOP = m == u"METODO_O" || m == u"METODO_P";
    if (metodoOP && !e.suframa.isEmpty())
        return {};
    // METODO_H is listed again because it comes this far when neither the registration nor the
    // public body applied above.
    const bool outros = m == u"METODO_E" || m == u"METODO_H" || metodoOP;
    if (!metodoM && !outros)
        return {};
    // All three conditions must hold. With a rate of 0, for example, an amount left from an
    // earlier calculation is cleared.
    const bool gate = e.exigeBeneficio && e.aliquota > 0 && e.possuiBeneficio;
    if (!gate)
        return limpa();
    // For this method, resolution 0 gives F1 for every tax type. With another resolution, type 1
    // goes through the reduction rule and the remaining types use F2 with the adjustment code.
    if (metodoM) {
        if (e.tipoTributacao == 1)
            return e.resolucao == 0 ? define(Formula::F1, 9, false) : reducao();
        return e.resolucao != 0 ? define(Formula::F2, 9, true) : define(Formula::F1, 9, false);
    }
    // The remaining methods act only when the resolution is 1. Otherwise the stored amount is
    // kept, unlike the failed benefit requirement above, which clears it.
    if (e.resolucao != 1)
        return {};
    return e.tipoTributacao == 1 ? reducao() : define(Formula::F2, 9, true);
}

// Each effect maps to one set of writes. The item must already accept changes, since Edit is not
// called here.
void AplicaDesoneracaoIcms(db::DataSet& item, const ResultadoDesoneracao& r) {
    const auto campo = [&](const char* nome) -> db::Field& {
        return item.FieldByName(QLatin1String(nome));
    };
    switch (r.efeito) {
    case ResultadoDesoneracao::Efeito::Nenhum:
        return;
    case ResultadoDesoneracao::Efeito::Recusado:
        ui::MessageDlg(r.mensagem, ui::mtWarning, ui::mbOK);
        return;
    case ResultadoDesoneracao::Efeito::Limpa:
        campo("VALOR_DESONERACAO").SetAsBCD(0);
        campo("MOTIVO_DESONERACAO_ICMS").Clear();
        campo("COD_AJUSTE_ICMS_DESONERADO").Clear();
        return;
    case ResultadoDesoneracao::Efeito::Define:
        campo("VALOR_DESONERACAO").SetAsBCD(r.valor);
        // Motive and adjustment code are written only when the rule supplied them; otherwise the
        // stored ones remain.
        if (r.motivo)
            campo("MOTIVO_DESONERACAO_ICMS").SetAsInteger(*r.motivo);
        if (r.ajuste)
            campo("COD_AJUSTE_ICMS_DESONERADO").SetAsString(*r.ajuste);
        return;
    }
}

CamposDesoneracao AvaliaCamposDesoneracao(bool solicitaBoletim, bool temMotivo, int exigeBeneficio,
                                          int regimeEspecial, bool caixaMarcada) {
    CamposDesoneracao c;
    // On a bulletin invoice either a motive or the company's requirement opens the rate. If
    // neither holds, or there is no bulletin, only a special regime of exactly 1 opens it.
    c.aliquota = solicitaBoletim && (temMotivo || exigeBeneficio == 1) ? true : regimeEspecial == 1;
    c.valor = caixaMarcada;
    c.caixa = c.aliquota;
    // Zeroing needs the regime to be exactly 0. A regime of 2 leaves the rate closed without
    // touching the stored amounts.
    c.zera = !solicitaBoletim && !temMotivo && regimeEspecial == 0;
    return c;
}

// Gathers the facts, lets AvaliaCamposDesoneracao decide, then updates the widgets and last the
// item. Each of the three widgets may be null.
void HabilitaCamposDesoneracao(QWidget* aliquota, QWidget* valor, QCheckBox* caixa, db::DataSet& item,
                               bool solicitaBoletim, const QVariant& empresa, int regimeEspecial,
                               bool zeraValores) {
    const bool temMotivo = !item.FieldByName(QStringLiteral("MOTIVO_DESONERACAO_ICMS")).AsString().isEmpty();
    // The company's demand is read only where it decides.
    const int exige = solicitaBoletim && !temMotivo ? ExigeBeneficioFiscalIcms(empresa) : 0;
    // A missing release box counts as unticked, so the value edit stays closed.
    const CamposDesoneracao c = AvaliaCamposDesoneracao(solicitaBoletim, temMotivo, exige, regimeEspecial,
                                                        caixa && caixa->isChecked());
    AbreControle(aliquota, c.aliquota);
    AbreControle(valor, c.valor);
    if (caixa)
        caixa->setEnabled(c.caixa);
    // Three conditions guard the zeroing: the rule asks for it, the row is being edited, and the
    // caller allows it. Passing false for zeraValores refreshes the controls alone.
    const bool editando = item.State() == db::DataSetState::Edit || item.State() == db::DataSetState::Insert;
    if (c.zera && editando && zeraValores)
        for (const char* campo : {"VALOR_DESONERACAO", "ALIQUOTA_DESONERACAO", "LIBERA_VALOR_DESONERACAO1"})
            item.FieldByName(QLatin1String(campo)).SetAsBCD(0);
}

// The constant 1 comes back when a row exists and 0 when there is none, so the comparison turns
// existence into a bool. The code is bound untrimmed, unlike in TipoTributacaoIcms.
bool PossuiBeneficioIcms(const QString& cst, const QVariant& empresa) {
    return PrimeiroValor(
               QStringLiteral("SELECT 1 FROM xelpa_fis.empresa_beneficio_icms"
                              " WHERE codigo_empresa = :codigo_empresa"
                              "   AND codigo_situacao_tributaria = :cst"),
               {{QStringLiteral("codigo_empresa"), NumeroOuZero(empresa)}, {QStringLiteral("cst"), cst}}) > 0;
}

// A Null setting counts as 0, meaning no requirement. Errors are not caught here as they are in
// ValorOuZero, so a failed query reaches the caller.
int ExigeBeneficioFiscalIcms(const QVariant& empresa) {
    return int(
        PrimeiroValor(QStringLiteral("SELECT coalesce(exige_beneficio_fiscal_icms, 0) FROM xelpa_fis.empresa"
                                     " WHERE codigo_empresa = :codigo_empresa"),
                      {{QStringLiteral("codigo_empresa"), NumeroOuZero(empresa)}})
            .ToInt64(core::RoundingMode::HalfEven));
}

// Returns an empty string when the state and category have no matching adjustment. A category that
// is Null is searched as 0.
QString BuscaAjusteIcmsDesonerado(const QString& uf, const QVariant& categoria) {
    db::Query q(nullptr);
    AbreConsulta(q,
                 QStringLiteral(
                     "SELECT codigo_ajuste AS cod_ajuste_icms_desonerado FROM xelpa_mat.categoria_ajustes_efd"
                     " WHERE uf = :uf AND finalidade = 'ID' AND sequencial_categoria_entrada = :categoria"
                     " LIMIT 1"),
                 {{QStringLiteral("uf"), uf}, {QStringLiteral("categoria"), NumeroOuZero(categoria)}});
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

} // namespace invoice_items
