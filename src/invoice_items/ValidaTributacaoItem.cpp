/*
 * Checks the tax situation codes, CFOP and credit codes of an inbound item and sets the entry
 * controls to match. The work has three stages: a Valida function reads the registry through
 * ConsultaPreparada, an Avalia function decides from plain values without touching database or
 * screen, and Aplica carries the decision out on the controls. Between them travels a
 * ResultadoValidacao holding the verdict, the message and an ordered list of control requests.
 * That order matters, since a later request for the same control is applied on top of an earlier
 * one. The overloads that take widgets read the current values first, then run the stages in
 * sequence.
 */
#include "invoice_items/ValidaTributacaoItem.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Fiscal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/EditLook.h"

#include <QApplication>
#include <QPalette>

namespace invoice_items {

using core::Decimal;
using E = EstadoControle;
using C = Controle;

namespace {

const QColor kCorLiberado(255, 255, 174);
const QColor kFonteNaoLiberado(128, 128, 128);

// Carries no control requests, so a check that returns this directly leaves the edits and boxes as
// they were. Only the PIS/COFINS check adds requests to a refusal afterwards.
ResultadoValidacao Recusa(const QString& mensagem) {
    ResultadoValidacao r;
    r.ok = false;
    r.mensagem = mensagem;
    return r;
}

// A box with the rule that releases its value edit: enabled when the rule allows a release, else
// disabled and unchecked; the value is released only while the box is checked and allowed.
void CaixaDeLiberacao(ResultadoValidacao& r, std::optional<bool> caixa, bool permite, Controle box,
                      Controle valor) {
    // Without a box nothing is requested for the value edit either, so it keeps the state given by
    // earlier requests.
    if (!caixa)
        return;
    r.pedidos.push_back({box, permite ? E::Habilitada : E::Desabilitada});
    // *caixa is the state read before Aplica runs, so a box about to be unchecked still reads true
    // here. Testing permite as well keeps the value unreleased: permite false with a checked box
    // gives Desabilitada and NaoLiberado.
    r.pedidos.push_back({valor, (permite && *caixa) ? E::Liberado : E::NaoLiberado});
}

// A null column counts as 0, so a registered code with no taxation type matches none of the tests
// for types 1, 2 or 3.
int Inteiro(const db::Field& f) {
    return f.IsNull() ? 0 : f.AsInteger();
}

// The statement must have a :cst parameter and select operacao, codigo_tipo_tributacao and
// tributado_aliquota_zero, which are read here by name. nullopt means the code is not registered,
// which the callers turn into a refusal.
std::optional<CstIpiPisCofins> LeCst(const QString& sql, const QString& cst) {
    auto q = ConsultaPreparada(sql);
    q->ParamByName(QStringLiteral("cst")).SetAsString(cst);
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    return CstIpiPisCofins{q->FieldByName(QStringLiteral("operacao")).AsString(),
                           Inteiro(q->FieldByName(QStringLiteral("codigo_tipo_tributacao"))),
                           Inteiro(q->FieldByName(QStringLiteral("tributado_aliquota_zero")))};
}

// The description of a credit code among those a CFOP allows. A numeric code compares with the
// registry's codes as numbers ("01" is 1), any other text as text.
std::optional<QString> DescricaoCredito(const QString& tabela, const QString& ligacao, const QString& coluna,
                                        const QVariant& cfop, const QVariant& codigo) {
    // Only the table and column names are spliced into the text, and they come from constants in
    // this file; the CFOP and the code are bound. The CASE keeps text such as "A1" away from the
    // numeric cast, which would raise an error. If both "1" and "01" are allowed, each matches 1
    // and the ORDER BY settles which description is returned.
    auto q = ConsultaPreparada(
        QStringLiteral("SELECT t.codigo_credito, t.descricao FROM %1 t, %2 tc"
                       " WHERE t.codigo_credito = tc.%3"
                       "   AND tc.codigo_natureza_operacao = :cfop"
                       "   AND CASE WHEN t.codigo_credito ~ '^ *[0-9]+ *$'"
                       "             AND CAST(:codigo AS varchar) ~ '^ *[0-9]+ *$'"
                       "            THEN CAST(t.codigo_credito AS numeric) = CAST(:codigo AS numeric)"
                       "            ELSE t.codigo_credito = CAST(:codigo AS varchar) END"
                       " ORDER BY t.codigo_credito")
            .arg(tabela, ligacao, coluna));
    q->ParamByName(QStringLiteral("cfop")).SetValue(cfop);
    // Goes in as text because the statement tests it with a pattern before casting; the number 1
    // and the text "01" then meet the same comparison.
    q->ParamByName(QStringLiteral("codigo")).SetAsString(codigo.toString());
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("descricao")).AsString();
}

// The presence of a description is the verdict itself: DescricaoCredito finds one only when the
// CFOP allows the code.
ResultadoValidacao AvaliaCredito(const QString& texto, const QVariant& cfop,
                                 const std::optional<QString>& descricao) {
    if (descricao) {
        ResultadoValidacao r;
        r.descricao = *descricao;
        return r;
    }
    // The CFOP is appended directly, so texto has to end in a space: 1102 gives "Tipo de Crédito
    // não permitido para o CFOP 1102! ".
    ResultadoValidacao r = Recusa(texto + cfop.toString() + QStringLiteral("! "));
    // An empty text is not the same as no description: Aplica writes it and so clears the
    // description of the previous code, while nullopt would leave that on screen.
    r.descricao = QString();
    return r;
}

// The template parameter hides the enum Controle inside this helper. A missing control and a
// control without a field both give nullptr.
template <class Controle> db::Field* CampoDe(Controle* c) {
    return c ? c->Field() : nullptr;
}

QVariant ValorDe(const ui::DBEdit* edit) {
    db::Field* f = edit ? edit->Field() : nullptr;
    return f ? f->Value() : QVariant();
}

// Keeps "no box on this screen" apart from "unchecked": the first makes the release rules request
// nothing, the second makes them withhold the value.
std::optional<bool> EstadoDe(const ui::DBCheckBox* caixa) {
    return caixa ? std::optional<bool>(caixa->isChecked()) : std::nullopt;
}

// Works on a copy of the widget's own palette, so its other colours survive. Without fonte the
// text colour stays as the last state that set one left it.
void Pinta(QWidget* w, const QColor& fundo, const std::optional<QColor>& fonte = std::nullopt) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fundo);
    if (fonte)
        p.setColor(QPalette::Text, *fonte);
    w->setPalette(p);
}

// For screens with a single rate and value pair. The COFINS members are not set here; the checks
// and helpers that use this function make no request for them.
ControlesValidacao Controles(ui::DBEdit* aliquota, ui::DBEdit* valor, ui::DBCheckBox* caixa) {
    ControlesValidacao c;
    c.aliquota = aliquota;
    c.valor = valor;
    c.caixa = caixa;
    return c;
}

// Writes to the bound field, so the zero reaches the data and not just the display.
void Zera(db::Field* f) {
    if (f)
        f->SetAsInteger(0);
}

// Aberto and Travado switch the enabled flag, Liberado and NaoLiberado go through
// ui::SetFieldReadOnly, and Zerado changes only the data. A value edit can therefore receive two
// requests in a row, such as Zerado then NaoLiberado, and show the effect of both.
void AplicaEdit(ui::DBEdit* edit, EstadoControle estado) {
    switch (estado) {
    case E::Aberto:
        edit->setEnabled(true);
        Pinta(edit, ui::EditableColor());
        break;
    case E::Travado:
        edit->setEnabled(false);
        Pinta(edit, ui::ReadOnlyColor());
        Zera(edit->Field());
        break;
    // The look is left alone; when the screen has a release box, the request that follows for the
    // same edit sets it.
    case E::Zerado:
        Zera(edit->Field());
        break;
    case E::Liberado:
        ui::SetFieldReadOnly(edit, false);
        Pinta(edit, kCorLiberado, QColor(Qt::black));
        break;
    // Unlike Travado, this keeps the amount in the field and only stops it from being edited.
    case E::NaoLiberado:
        ui::SetFieldReadOnly(edit, true);
        Pinta(edit, QApplication::palette().color(QPalette::Button), kFonteNaoLiberado);
        break;
    case E::Habilitada:
    case E::Desabilitada:
        break;
    }
}

void AplicaCaixa(ui::DBCheckBox* caixa, EstadoControle estado) {
    if (estado == E::Habilitada) {
        caixa->setEnabled(true);
    } else if (estado == E::Desabilitada) {
        caixa->setEnabled(false);
        // A box that can no longer be used must not stay checked, or the next check would read it
        // as a release still in force. Enabling it later does not restore the mark.
        caixa->setChecked(false);
    }
}

} // namespace

// The last request wins, as on screen. For a locked ICMS rate with a box, the value is asked to be
// Zerado and then NaoLiberado, and this returns NaoLiberado although Aplica also zeroes the field.
// nullopt means the control was not mentioned.
std::optional<EstadoControle> ResultadoValidacao::Estado(Controle c) const {
    std::optional<EstadoControle> estado;
    for (const PedidoControle& p : pedidos)
        if (p.controle == c)
            estado = p.estado;
    return estado;
}

// The caller owns the query and receives it unopened: it has to set the parameters and call Open
// before reading fields.
std::unique_ptr<db::Query> ConsultaPreparada(const QString& sql) {
    auto q = std::make_unique<db::Query>(nullptr);
    q->SetFetchBlockSize(0);
    q->Prepare();
    q->SQL().Add(sql);
    return q;
}

// Null, text that is not a number, zero and negative amounts all count as not greater than zero.
// The comparison is made in Decimal, without going through a binary double.
bool MaiorQueZero(const QVariant& valor) {
    if (db::IsNull(valor))
        return false;
    if (const auto d = core::DecimalFromVariant(valor))
        return *d > 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// ICMS

ResultadoValidacao AvaliaSituacaoTributariaIcms(const EntradaIcms& e, const std::optional<CstIcms>& cst,
                                                int ressarcimentoSt) {
    if (!cst)
        return Recusa(
            QStringLiteral("Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"));
    ResultadoValidacao r;
    // The rate is looked at first and only one message is kept. A missing value is accepted when
    // the code has diferimento set, but a missing rate is not. A category with ressarcimento_st
    // other than 0 skips both tests.
    if (ressarcimentoSt == 0 && e.mensagens && cst->tipoTributacao == 1) {
        // A warning only: the check still passes.
        if (!MaiorQueZero(e.aliquota))
            r.mensagem = QStringLiteral("A alíquota de ICMS deve ser maior que zero. Por favor verifique!");
        else if (!MaiorQueZero(e.valor) && cst->diferimento == 0)
            r.mensagem = QStringLiteral("O valor de ICMS deve ser maior que zero. Por favor verifique!");
    }
    const bool categoriaEspecial = e.transferenciaIcms == 1 || e.regimeEspecial == 1;
    const bool cst090 = e.cst == QStringLiteral("090");
    // Type 1 never locks. For other types, an ordinary category locks only when mensagens is off,
    // while a category with either flag at 1 locks regardless of mensagens unless the code is
    // exactly "090". So type 2 with transferenciaIcms 1 locks under "041" and stays open under
    // "090". If neither flag is 1 but one is not 0, neither clause holds and the rate stays open.
    const bool trava =
        cst->tipoTributacao != 1 && ((!e.mensagens && e.transferenciaIcms == 0 && e.regimeEspecial == 0) ||
                                     (categoriaEspecial && !cst090));
    if (trava) {
        r.pedidos.push_back({C::Aliquota, E::Travado});
        r.pedidos.push_back({C::Valor, E::Zerado});
    } else {
        r.pedidos.push_back({C::Aliquota, E::Aberto});
    }
    // The condition here cannot be true together with trava, so a value zeroed above is never
    // released by its box. The reverse does not hold: type 2 with mensagens on in an ordinary
    // category opens the rate but still withholds the value.
    CaixaDeLiberacao(r, e.caixa, cst->tipoTributacao == 1 || (categoriaEspecial && cst090), C::Caixa,
                     C::Valor);
    return r;
}

ResultadoValidacao ValidaSituacaoTributariaIcms(const EntradaIcms& e) {
    bool ok = false;
    const qlonglong categoria = e.categoria.trimmed().toLongLong(&ok);
    // The one-row subquery with a LEFT JOIN yields a row even when the code is not registered, so
    // the fields can be read without an IsEmpty test. An unknown category makes the inner SELECT
    // null, which Inteiro later reads as 0.
    auto q = ConsultaPreparada(QStringLiteral(
        "SELECT (SELECT coalesce(c.ressarcimento_st, 0) FROM xelpa_mat.categoria_nota_entrada c"
        "         WHERE c.sequencial_categoria_entrada = :categoria) AS ressarcimento_st,"
        "       s.codigo_situacao_tributaria AS cadastrada, s.codigo_tipo_tributacao, s.diferimento"
        "  FROM (SELECT 1) um LEFT JOIN xelpa_fis.situacao_tributaria s"
        "    ON s.codigo_situacao_tributaria = :cst"));
    // Category text that is empty or not a whole number is looked up as 0.
    q->ParamByName(QStringLiteral("categoria")).SetAsInteger(ok ? categoria : 0);
    q->ParamByName(QStringLiteral("cst")).SetAsString(e.cst);
    q->Open();
    std::optional<CstIcms> cst;
    // Registration is judged by the joined key and not by the type, since a registered code may
    // have a null type.
    if (!q->FieldByName(QStringLiteral("cadastrada")).IsNull())
        cst = CstIcms{Inteiro(q->FieldByName(QStringLiteral("codigo_tipo_tributacao"))),
                      Inteiro(q->FieldByName(QStringLiteral("diferimento")))};
    return AvaliaSituacaoTributariaIcms(e, cst, Inteiro(q->FieldByName(QStringLiteral("ressarcimento_st"))));
}

// ---------------------------------------------------------------------------------------------
// IPI

ResultadoValidacao AvaliaSituacaoTributariaIpi(const EntradaIpi& e,
                                               const std::optional<CstIpiPisCofins>& cst) {
    if (!cst)
        return Recusa(
            QStringLiteral("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"));
    // This and the other refusals of this check return before any request is added, so the rate,
    // value and box keep their state.
    if (cst->operacao != QStringLiteral("E"))
        return Recusa(QStringLiteral("Código Situação Tributária de IPI informado não é de operações de "
                                     "entrada. Por Favor verifique!"));
    // Stricter than ICMS: a missing rate or value fails the check instead of only warning. Codes
    // marked as taxed at a zero rate are exempt, as zero is then the expected figure.
    if (e.mensagens && cst->tipoTributacao == 1 && cst->tributadoAliquotaZero == 0) {
        if (!MaiorQueZero(e.aliquota))
            return Recusa(QStringLiteral("A alíquota de IPI deve ser maior que zero. Por favor verifique!"));
        if (!MaiorQueZero(e.valor))
            return Recusa(QStringLiteral("O valor de IPI deve ser maior que zero. Por favor verifique!"));
    }
    ResultadoValidacao r;
    // With mensagens on, the rate opens for every type. With it off, only type 1 without the
    // zero-rate mark opens it; type 2, for example, disables and zeroes the rate and zeroes the
    // value.
    if ((cst->tipoTributacao == 1 && cst->tributadoAliquotaZero != 1) || e.mensagens) {
        r.pedidos.push_back({C::Aliquota, E::Aberto});
    } else {
        r.pedidos.push_back({C::Aliquota, E::Travado});
        r.pedidos.push_back({C::Valor, E::Zerado});
    }
    // Depends on the type alone, not on the zero-rate mark, so with type 1 the box stays enabled
    // even where the rate was locked.
    CaixaDeLiberacao(r, e.caixa, cst->tipoTributacao == 1, C::Caixa, C::Valor);
    return r;
}

ResultadoValidacao ValidaSituacaoTributariaIpi(const EntradaIpi& e) {
    return AvaliaSituacaoTributariaIpi(
        e, LeCst(QStringLiteral("SELECT operacao, codigo_tipo_tributacao, tributado_aliquota_zero"
                                "  FROM xelpa_fis.situacao_tributaria_ipi WHERE codigo_situacao_ipi = :cst"),
                 e.cst));
}

// ---------------------------------------------------------------------------------------------
// PIS/COFINS

ResultadoValidacao AvaliaSituacaoTributariaPisCofins(const EntradaPisCofins& e,
                                                     const std::optional<CstIpiPisCofins>& cst) {
    if (!cst)
        return Recusa(
            QStringLiteral("Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!"));
    // Unlike the IPI check, a refusal here does not return: the chain settles the verdict and the
    // edits, then both release boxes are handled in every case. A refused result therefore still
    // carries box and value requests, but none for the rates. The branches are tried in order, so
    // a wrong operation is reported before a missing rate, and a rate before a value.
    ResultadoValidacao r;
    const int tipo = cst->tipoTributacao;
    if (cst->operacao != QStringLiteral("E")) {
        r = Recusa(QStringLiteral("Código Situação Tributária de PIS/Cofins informado não é de operações de "
                                  "entrada. Por Favor verifique!"));
    } else if (e.mensagens && tipo == 1 && cst->tributadoAliquotaZero == 0 &&
               (!MaiorQueZero(e.aliquotaPis) || !MaiorQueZero(e.aliquotaCofins))) {
        r = Recusa(QStringLiteral("A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
    } else if (e.mensagens && tipo == 1 && cst->tributadoAliquotaZero == 0 &&
               (!MaiorQueZero(e.valorPis) || !MaiorQueZero(e.valorCofins))) {
        r = Recusa(QStringLiteral("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
    } else if (tipo == 2 || cst->tributadoAliquotaZero == 1) {
        for (Controle c : {C::Aliquota, C::Valor, C::AliquotaCofins, C::ValorCofins})
            r.pedidos.push_back({c, E::Travado});
    } else if (tipo == 1 || tipo == 3) {
        for (Controle c : {C::Aliquota, C::Valor, C::AliquotaCofins, C::ValorCofins})
            r.pedidos.push_back({c, E::Aberto});
    } else {
        r.ok = false; // another type: refused without a message
    }
    // Computed from the type alone, so it also holds for refused codes. Each box then releases
    // only its own tax's value, on top of the state requested above.
    const bool permite = tipo == 1 || tipo == 3;
    CaixaDeLiberacao(r, e.caixaPis, permite, C::Caixa, C::Valor);
    CaixaDeLiberacao(r, e.caixaCofins, permite, C::CaixaCofins, C::ValorCofins);
    return r;
}

ResultadoValidacao ValidaSituacaoTributariaPisCofins(const EntradaPisCofins& e) {
    return AvaliaSituacaoTributariaPisCofins(
        e, LeCst(QStringLiteral("SELECT operacao, codigo_tipo_tributacao, tributado_aliquota_zero"
                                "  FROM xelpa_fis.situacao_tributaria_pis_cofins"
                                " WHERE codigo_situacao_pis_cofins = :cst"),
                 e.cst));
}

// ---------------------------------------------------------------------------------------------
// CFOP and credits

ResultadoValidacao AvaliaCfopEntrada(const std::optional<QString>& operacao) {
    // An unregistered CFOP and one registered for another operation are told apart so that each
    // gets its own message. The default result at the end is acceptance with nothing to show or
    // change.
    if (!operacao)
        return Recusa(QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
    if (*operacao != QStringLiteral("E"))
        return Recusa(QStringLiteral("O CFOP informado não é de Entrada! Por favor, verifique! "));
    return {};
}

ResultadoValidacao ValidaCfopEntrada(const QVariant& cfop) {
    auto q = ConsultaPreparada(
        QStringLiteral("SELECT codigo_natureza_operacao, operacao FROM xelpa_mat.natureza_operacao"
                       " WHERE codigo_natureza_operacao = :cfop"));
    q->ParamByName(QStringLiteral("cfop")).SetValue(cfop);
    q->Open();
    return AvaliaCfopEntrada(
        q->IsEmpty() ? std::nullopt
                     : std::optional<QString>(q->FieldByName(QStringLiteral("operacao")).AsString()));
}

ResultadoValidacao AvaliaTipoCreditoCfop(const QVariant& cfop, const std::optional<QString>& descricao) {
    return AvaliaCredito(QStringLiteral("Tipo de Crédito não permitido para o CFOP "), cfop, descricao);
}

ResultadoValidacao AvaliaBaseCreditoCfop(const QVariant& cfop, const std::optional<QString>& descricao) {
    return AvaliaCredito(QStringLiteral("Base de Crédito não permitido para o CFOP "), cfop, descricao);
}

// Credit types and credit bases share one query and differ in the registry table, the table
// linking it to the CFOP, and the name of the code column in that link table.
ResultadoValidacao ValidaTipoCreditoCfop(const QVariant& cfop, const QVariant& codigo) {
    return AvaliaTipoCreditoCfop(cfop, DescricaoCredito(QStringLiteral("xelpa_fis.tipo_credito_pis_cofins"),
                                                        QStringLiteral("xelpa_fis.tipo_credito_cfop"),
                                                        QStringLiteral("codigo_tipo_credito"), cfop, codigo));
}

ResultadoValidacao ValidaBaseCreditoCfop(const QVariant& cfop, const QVariant& codigo) {
    return AvaliaBaseCreditoCfop(cfop, DescricaoCredito(QStringLiteral("xelpa_fis.base_credito_pis_cofins"),
                                                        QStringLiteral("xelpa_fis.base_credito_cfop"),
                                                        QStringLiteral("codigo_base_credito"), cfop, codigo));
}

// ---------------------------------------------------------------------------------------------
// Natural person

ResultadoValidacao AvaliaPisCofinsPessoaFisica(const QString& cst,
                                               const std::optional<PessoaFisicaCst>& fatos) {
    // Missing facts mean acceptance: an unknown supplier or an unregistered code is not reported
    // by this check, nor is a supplier whose type is not "F".
    if (!fatos || fatos->tipoEntidade != QStringLiteral("F"))
        return {};
    const QVariant& permite = fatos->permitePessoaFisica;
    // The permission must be given explicitly; a null parameter refuses just as 0 does.
    if (!db::IsNull(permite) && permite.toDouble() != 0)
        return {};
    ResultadoValidacao r = Recusa(
        QStringLiteral("Situação Tributária ") + cst +
        QStringLiteral(" de Pis/Cofins não permitida para pessoa física!\nVerifique o parâmetro \"Permite "
                       "Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins."));
    r.tipo = ui::mtWarning;
    r.titulo = QStringLiteral("..:: Atenção ::..");
    return r;
}

ResultadoValidacao ValidaPisCofinsPessoaFisica(const QString& cst, const QVariant& fornecedor) {
    // The situation table has no join to the supplier; each side is narrowed by its own parameter.
    // If either finds nothing the product is empty and fatos stays unset.
    auto q = ConsultaPreparada(QStringLiteral(
        "SELECT e.tipo_entidade, s.permite_pessoa_fisica"
        "  FROM xelpa_ven.entidade e, xelpa_mat.fornecedor f, xelpa_fis.situacao_tributaria_pis_cofins s"
        " WHERE f.id_entidade = e.id_entidade"
        "   AND f.codigo_fornecedor = :fornecedor"
        "   AND s.codigo_situacao_pis_cofins = :cst"));
    q->ParamByName(QStringLiteral("fornecedor")).SetValue(fornecedor);
    q->ParamByName(QStringLiteral("cst")).SetAsString(cst);
    q->Open();
    std::optional<PessoaFisicaCst> fatos;
    if (!q->IsEmpty())
        fatos = PessoaFisicaCst{q->FieldByName(QStringLiteral("tipo_entidade")).AsString(),
                                q->FieldByName(QStringLiteral("permite_pessoa_fisica")).Value()};
    return AvaliaPisCofinsPessoaFisica(cst, fatos);
}

// ---------------------------------------------------------------------------------------------
// Release helpers and the relief split

ResultadoValidacao AvaliaCampoLiberado(std::optional<bool> caixa) {
    // The value simply follows the box, with no rule deciding whether the box may be used, so no
    // request is made for the box itself.
    ResultadoValidacao r;
    if (caixa)
        r.pedidos.push_back({C::Valor, *caixa ? E::Liberado : E::NaoLiberado});
    return r;
}

ResultadoValidacao AvaliaCampoDependente(const QVariant& primeiro, const QVariant& segundo,
                                         std::optional<bool> caixa) {
    ResultadoValidacao r;
    // Both amounts have to be positive. With 100 and 0 the box is disabled and unchecked and the
    // dependent value withheld, even if the box was checked before.
    CaixaDeLiberacao(r, caixa, MaiorQueZero(primeiro) && MaiorQueZero(segundo), C::Caixa, C::Valor);
    return r;
}

// Splits the full tax into the part due now and the deferred part. With base 1000, rate 18 and
// percentual 40, the full tax is 180, the due part is 18% of 600 = 108, and 72 is deferred. The
// difference is taken before rounding and each part is then rounded to 2 places on its own.
IcmsDiferido CalculaIcmsDiferido(const Decimal& base, const Decimal& aliquota, const Decimal& percentual) {
    const Decimal cheio = xelpa::PorCento(base, aliquota);
    const Decimal devido = xelpa::PorCento(base - xelpa::PorCento(base, percentual), aliquota);
    return {xelpa::Arredonda(2, devido), xelpa::Arredonda(2, cheio - devido)};
}

// ---------------------------------------------------------------------------------------------
// Screens

void MostraMensagem(const ResultadoValidacao& r) {
    // Covers plain acceptance, a refusal without text and a result silenced by the caller.
    if (r.mensagem.isEmpty())
        return;
    // A title selects the titled box with a fixed warning icon, and r.tipo is then not consulted;
    // it applies only to the untitled dialog.
    if (!r.titulo.isEmpty())
        ui::MessageBox(r.mensagem, r.titulo, ui::MB_OK | ui::MB_ICONWARNING);
    else
        ui::MessageDlg(r.mensagem, r.tipo, ui::mbOK);
}

// Carries out the requests in list order and returns the verdict. Controls the screen lacks are
// null and their requests are skipped, so one result can serve screens with different sets of
// controls.
bool Aplica(const ResultadoValidacao& r, const ControlesValidacao& c, ui::DBText* descricao) {
    for (const PedidoControle& p : r.pedidos) {
        switch (p.controle) {
        case C::Aliquota:
        case C::Valor:
        case C::AliquotaCofins:
        case C::ValorCofins: {
            ui::DBEdit* edit = p.controle == C::Aliquota         ? c.aliquota
                               : p.controle == C::Valor          ? c.valor
                               : p.controle == C::AliquotaCofins ? c.aliquotaCofins
                                                                 : c.valorCofins;
            if (edit)
                AplicaEdit(edit, p.estado);
            break;
        }
        case C::Caixa:
        case C::CaixaCofins:
            if (ui::DBCheckBox* caixa = p.controle == C::Caixa ? c.caixa : c.caixaCofins)
                AplicaCaixa(caixa, p.estado);
            break;
        }
    }
    // Written only when the check produced a description; an empty one clears the field.
    if (r.descricao)
        if (db::Field* f = CampoDe(descricao))
            f->SetAsString(*r.descricao);
    // Comes last so that the controls and the description already show the outcome when the dialog
    // appears.
    MostraMensagem(r);
    return r.ok;
}

namespace {

// Removes only the text: the verdict and the control requests stand, so a silent call can still
// lock, zero or refuse. This differs from mensagens, which changes the rules the checks apply.
ResultadoValidacao Silencia(ResultadoValidacao r, bool silencioso) {
    if (silencioso)
        r.mensagem.clear();
    return r;
}

} // namespace

bool ValidaSituacaoTributariaIcms(const QString& cst, bool mensagens, ui::DBEdit* aliquota,
                                  double transferenciaIcms, ui::DBEdit* valor, ui::DBCheckBox* caixa,
                                  const QString& categoria, double regimeEspecial, bool silencioso) {
    // The amounts and the box state are captured before Aplica runs, since it may zero the fields
    // or uncheck the box. The two flags are truncated to whole numbers, so 1.0 becomes 1 and 0.5
    // becomes 0.
    EntradaIcms e{cst,       mensagens,           ValorDe(aliquota), ValorDe(valor), int(transferenciaIcms),
                  categoria, int(regimeEspecial), EstadoDe(caixa)};
    return Aplica(Silencia(ValidaSituacaoTributariaIcms(e), silencioso), Controles(aliquota, valor, caixa));
}

bool ValidaSituacaoTributariaIpi(const QString& cst, bool mensagens, ui::DBEdit* aliquota, ui::DBEdit* valor,
                                 ui::DBCheckBox* caixa, bool silencioso) {
    return Aplica(Silencia(ValidaSituacaoTributariaIpi(
                               {cst, mensagens, ValorDe(aliquota), ValorDe(valor), EstadoDe(caixa)}),
                           silencioso),
                  Controles(aliquota, valor, caixa));
}

bool ValidaSituacaoTributariaPisCofins(const QString& cst, bool mensagens, ui::DBEdit* aliquotaPis,
                                       ui::DBEdit* valorPis, ui::DBEdit* aliquotaCofins,
                                       ui::DBEdit* valorCofins, ui::DBCheckBox* caixaPis,
                                       ui::DBCheckBox* caixaCofins, bool silencioso) {
    // Filled by position: PIS comes before COFINS and each rate before its value. The members on
    // each side share a type, so swapped arguments would compile unnoticed.
    EntradaPisCofins e{cst,
                       mensagens,
                       ValorDe(aliquotaPis),
                       ValorDe(valorPis),
                       ValorDe(aliquotaCofins),
                       ValorDe(valorCofins),
                       EstadoDe(caixaPis),
                       EstadoDe(caixaCofins)};
    // The PIS controls take the general rate, value and box places, matching the requests for
    // Aliquota, Valor and Caixa. This list is positional too.
    return Aplica(Silencia(ValidaSituacaoTributariaPisCofins(e), silencioso),
                  {aliquotaPis, valorPis, caixaPis, aliquotaCofins, valorCofins, caixaCofins});
}

// No edits or boxes are involved, hence the empty control set; the effects are the description
// field and the message.
bool ValidaTipoCreditoCfop(ui::DBText* descricao, const QVariant& cfop, const QVariant& codigo) {
    return Aplica(ValidaTipoCreditoCfop(cfop, codigo), {}, descricao);
}

bool ValidaBaseCreditoCfop(ui::DBText* descricao, const QVariant& cfop, const QVariant& codigo) {
    return Aplica(ValidaBaseCreditoCfop(cfop, codigo), {}, descricao);
}

// The edit is passed in the value place because that is the control the request names. The result
// is true whatever the box state, as this only adjusts the screen and refuses nothing.
bool HabilitaCampoLiberado(ui::DBEdit* edit, ui::DBCheckBox* caixa) {
    Aplica(AvaliaCampoLiberado(EstadoDe(caixa)), Controles(nullptr, edit, caixa));
    return true;
}

// Also returns true in every case. Unlike HabilitaCampoLiberado it can disable and uncheck the
// box, so it should run again after either of the two source amounts changes.
bool HabilitaCampoDependente(ui::DBEdit* primeiro, ui::DBEdit* segundo, ui::DBEdit* dependente,
                             ui::DBCheckBox* caixa) {
    Aplica(AvaliaCampoDependente(ValorDe(primeiro), ValorDe(segundo), EstadoDe(caixa)),
           Controles(nullptr, dependente, caixa));
    return true;
}

} // namespace invoice_items
