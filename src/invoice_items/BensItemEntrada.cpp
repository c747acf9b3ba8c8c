/*
 * Creates, updates and describes the fixed assets (bem) that belong to an incoming invoice item.
 * The item is passed around as a dataset whose field names double as SQL parameter names, so its
 * values go straight into the statements. The settings read from the entry category decide whether
 * GerarBem and Base_Depreciacao_Bem do anything; GerarBem may store a new code in
 * CODIGO_BEM_INICIAL, the field by which atualizaDadosBemPatrimonio finds its asset. Other
 * functions turn codes held by the item into ids and descriptions, and the brand has to be
 * resolved before the model. The remainder supplies search statements and the two queries for
 * serial numbers and locations.
 */
#include "invoice_items/BensItemEntrada.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace invoice_items {

using core::Decimal;

namespace {

// A field of the item, Null when the dataset lacks it.
QString Texto(const db::DataSet& d, const char* campo) {
    const db::Field* f = d.FindField(QLatin1String(campo));
    // Trimming makes a field of blanks count as empty, which the emptiness tests in GerarBem and
    // ComoTexto rely on.
    return f ? f->AsString().trimmed() : QString();
}

// Runs `sql` with its :NAME parameters taken from the item's fields of the same names (or from
// `extras`).
void ExecutaComItem(const QString& sql, const db::DataSet& item, const QVariantMap& extras = {}) {
    auto q = NovaConsulta(sql);
    for (int i = 0; i < q->ParamCount(); ++i) {
        // The parameter is held by reference so that SetValue reaches the query's own list. An
        // entry in extras wins over an item field of the same name, and its key must match the
        // parameter's spelling exactly, since map look-ups are case-sensitive.
        db::Param& p = q->GetParams()[i];
        p.SetValue(extras.contains(p.Name()) ? extras.value(p.Name()) : ValorDe(item, p.Name()));
    }
    q->ExecSQL();
}

// A key passed as text: its digits, empty for Null.
QVariant ComoTexto(const db::DataSet& d, const char* campo) {
    const QString t = Texto(d, campo);
    // Blank text becomes a Null parameter rather than an empty string.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

// Reads how the entry category handles assets. A category that is not found, or a Null one, which
// equals no row in SQL, gives the default settings; a Null flag on an existing row is read as 0.
ControlePatrimonial LeControlePatrimonial(const QVariant& sequencialCategoriaEntrada) {
    auto q = NovaConsulta(QStringLiteral(
        "SELECT coalesce(controle_patrimonial, 0) controle, operacao_controle_patrimonial "
        "FROM xelpa_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :CATEGORIA"));
    q->ParamByName(QStringLiteral("CATEGORIA")).SetValue(sequencialCategoriaEntrada);
    q->Open();
    ControlePatrimonial c;
    if (q->IsEmpty())
        return c;
    c.controle = q->FieldByName(QStringLiteral("CONTROLE")).AsInteger();
    // The operation is only taken over when the control flag is 1, and only its first character;
    // for other flags it keeps its default.
    if (c.controle == 1)
        c.operacao = q->FieldByName(QStringLiteral("OPERACAO_CONTROLE_PATRIMONIAL")).AsString().left(1);
    return c;
}

// Gives the highest asset code plus one, or 1 when no asset has a code. There is no company
// filter, so the numbering runs across all companies: with codes 7 and 12 in different companies
// the result is 13.
Decimal ProximoCodigoBem() {
    auto q = NovaConsulta(
        QStringLiteral("SELECT CASE WHEN count(codigo_bem) = 0 THEN 1 ELSE max(codigo_bem) + 1 END proximo "
                       "FROM xelpa_fis.bem"));
    q->Open();
    return q->FieldByName(QStringLiteral("PROXIMO")).AsBCD();
}

// Turns an asset code into its id within one company. If several assets share the code, the lowest
// id wins, so repeated calls agree; no match gives an empty key.
core::Chave BuscaIdBem(const QVariant& codigoBem, const QVariant& codigoEmpresa) {
    auto q = NovaConsulta(QStringLiteral("SELECT id_bem FROM xelpa_fis.bem WHERE codigo_empresa = :EMPRESA "
                                         "AND codigo_bem = :CODIGO ORDER BY id_bem LIMIT 1"));
    q->ParamByName(QStringLiteral("EMPRESA")).SetValue(codigoEmpresa);
    q->ParamByName(QStringLiteral("CODIGO")).SetValue(codigoBem);
    q->Open();
    return q->IsEmpty() ? core::Chave() : q->FieldByName(QStringLiteral("ID_BEM")).AsChave();
}

// Tells whether an asset of a different invoice item already has this code. A Null company widens
// the check to all companies. A blank code is never in use, and returning early also keeps an
// empty text away from the numeric cast.
bool CodigoBemUsado(const QVariant& codigoBem, const QVariant& sequencialItemEntrada,
                    const QVariant& codigoEmpresa) {
    if (codigoBem.isNull() || codigoBem.toString().trimmed().isEmpty())
        return false;
    // The -1 stands in for a missing item on both sides, because comparing with Null would drop
    // the row. For item 50, an asset of item 50 is ignored while one of item 51 or of no item
    // counts; for a Null item, assets without an item are the ignored ones.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT count(*) n FROM xelpa_fis.bem WHERE codigo_bem = CAST(:CODIGO AS numeric) "
        "AND coalesce(sequencial_item_entrada, -1) <> coalesce(CAST(:ITEM AS numeric), -1) "
        "AND (CAST(:EMPRESA AS numeric) IS NULL OR codigo_empresa = CAST(:EMPRESA AS numeric))"));
    q->ParamByName(QStringLiteral("CODIGO")).SetValue(codigoBem);
    q->ParamByName(QStringLiteral("ITEM")).SetValue(sequencialItemEntrada);
    q->ParamByName(QStringLiteral("EMPRESA")).SetValue(codigoEmpresa);
    q->Open();
    return q->FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

// Derives the useful life as 100 divided by the depreciation rate, to two places with ties going
// to the even digit: a rate of 20 gives 5, and 32 gives 3.125, rounded to 3.12. A zero rate gives
// zero instead of a division by zero.
Decimal VidaUtil(const Decimal& taxa) {
    return taxa.IsZero() ? Decimal() : Decimal::Div(Decimal(100), taxa, 2, core::RoundingMode::HalfEven);
}

// Runs the database functions that generate the item's assets and returns the code that applies
// afterwards. That is codBemNew unless another item already uses it, in which case it is the newly
// numbered code, so the caller should go on with the returned value.
QString GerarBem(db::DataSet& item, const ControlePatrimonial& controle, const QString& codBemNew) {
    if (!controle.GeraBens())
        return codBemNew;
    // An item with no description, category, brand or model has nothing to build an asset from,
    // and is skipped unless GERAR_CIAP_BEM is 1.
    const bool semDados =
        Texto(item, "DESCRICAO_BEM").isEmpty() && Texto(item, "ID_CATEGORIA_BEM").isEmpty() &&
        Texto(item, "CODIGO_MARCA_BEM").isEmpty() && Texto(item, "CODIGO_MODELO_BEM").isEmpty();
    if (semDados && DecimalDe(item, "GERAR_CIAP_BEM") != Decimal(1))
        return codBemNew;
    // The lambda below changes this copy by reference, which is how a new number gets out of the
    // unit of work.
    QString codigo = codBemNew;
    const QVariant seq = ValorDe(item, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"));
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaComItem(
            QStringLiteral(
                "SELECT xelpa_mat_pkg_item_entrada.gera_item_entrada_bem(:SEQUENCIAL_ITEM_ENTRADA, "
                ":QUANTIDADE_UND)"),
            item);
        ExecutaComItem(
            QStringLiteral("SELECT xelpa_mat_pkg_item_entrada.excluir_bem(:SEQUENCIAL_ITEM_ENTRADA)"), item);
        // Checked after excluir_bem has run for this item. No company is passed here. Returning
        // leaves only the lambda, so the function still returns the code, unchanged.
        if (!CodigoBemUsado(codigo, seq))
            return;
        codigo = ProximoCodigoBem().ToString();
        // The names ending in _TEXTO and CODIGO_NOVO are not item fields; they come from the
        // extras, where blank keys have become Null. The other parameters are read from the item
        // by name, so renaming one here means renaming the field as well.
        ExecutaComItem(
            QStringLiteral(
                "SELECT xelpa_mat_pkg_item_entrada.incluir_bem(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE_UND, "
                ":SEQUENCIAL_ITEM_ENTRADA, :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, "
                ":ID_MARCA_BEM, "
                ":ID_MODELO_BEM, :VALOR_UNITARIO_ITEM, :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, "
                ":TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA, :OBJETO_TEXTO, :LOCAL_TEXTO, "
                ":RESPONSAVEL_TEXTO, "
                ":ID_BEM, :OBSERVACAO_TEXTO, CAST(:CODIGO_NOVO AS numeric), :VALOR_BASE_CIAP_BEM, "
                ":CREDITA_PIS, "
                ":ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS, :AGREGADO_TEXTO, "
                ":NUMERO_PARCELA_CIAP_BEM, "
                ":VALOR_ORIGINAL_CIAP_BEM)"),
            item,
            {{QStringLiteral("OBJETO_TEXTO"), ComoTexto(item, "CODIGO_OBJETO_CUSTO_BEM")},
             {QStringLiteral("LOCAL_TEXTO"), ComoTexto(item, "ID_LOCAL_BEM")},
             {QStringLiteral("RESPONSAVEL_TEXTO"), ComoTexto(item, "RESPONSAVEL_BEM")},
             {QStringLiteral("OBSERVACAO_TEXTO"), ComoTexto(item, "OBSERVACAO_LOCAL_BEM")},
             {QStringLiteral("AGREGADO_TEXTO"), ComoTexto(item, "ID_AGREGADO")},
             {QStringLiteral("CODIGO_NOVO"), codigo}});
        // Stores the new number in the field atualizaDadosBemPatrimonio searches by; an item that
        // is not being edited is left alone, and the caller then has the number only from the
        // return value.
        if (EmEdicao(item))
            item.FieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).SetAsBCD(Decimal::FromString(codigo));
    });
    return codigo;
}

// Writes the item's asset fields over the asset whose code is in CODIGO_BEM_INICIAL. The listed
// columns are all overwritten, so a field that is Null in the item clears the column; the asset's
// code and serial number are not among them.
void atualizaDadosBemPatrimonio(const db::DataSet& item, const QVariant& codigoEmpresa) {
    const core::Chave idBem = BuscaIdBem(ValorDe(item, QStringLiteral("CODIGO_BEM_INICIAL")), codigoEmpresa);
    ExecutaComItem(
        QStringLiteral(
            "UPDATE xelpa_fis.bem SET descricao = :DESCRICAO_BEM, complemento = :COMPLEMENTO_BEM, "
            "id_categoria = :ID_CATEGORIA_BEM, id_marca_bem = :ID_MARCA_BEM, id_modelo_bem = :ID_MODELO_BEM, "
            "valor_aquisicao = :VALOR_UNITARIO_ITEM, valor_base_depreciacao = :VALOR_BASE_DEPRECIACAO_BEM, "
            "valor_depreciacao_acumulada = :VALOR_DEPRECIACAO_ACUMULADA, vida_util = :VIDA_UTIL_BEM, "
            "taxa_depreciacao = :TAXA_DEPRECIACAO_BEM, codigo_objeto_custo = :CODIGO_OBJETO_CUSTO_BEM, "
            "id_local = :ID_LOCAL_BEM, responsavel = :RESPONSAVEL_BEM, observacao_local = "
            ":OBSERVACAO_LOCAL_BEM, "
            "valor_base_ciap = :VALOR_BASE_CIAP_BEM, credita_pis = :CREDITA_PIS, aliquota_pis = "
            ":ALIQUOTA_PIS, "
            "credita_cofins = :CREDITA_COFINS, aliquota_cofins = :ALIQUOTA_COFINS, "
            "numero_parcela_ciap = :NUMERO_PARCELA_CIAP_BEM, valor_original_ciap = :VALOR_ORIGINAL_CIAP_BEM "
            "WHERE id_bem = :ID_DO_BEM"),
        item, {{QStringLiteral("ID_DO_BEM"), idBem.valor()}});
}

// Fills the depreciation base with the unit value less the CIAP base: 1000 with a CIAP base of 120
// gives 880. It applies only when the control flag is 1.
void Base_Depreciacao_Bem(db::DataSet& item, const ControlePatrimonial& controle, bool valoresInalterados) {
    if (controle.controle != 1)
        return;
    db::Field& base = item.FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM"));
    // A base that is already filled in survives as long as the values it derives from are
    // unchanged. A Null or zero base is computed in either case.
    if (!base.IsNull() && !base.AsBCD().IsZero() && valoresInalterados)
        return;
    base.SetAsBCD(DecimalDe(item, "VALOR_UNITARIO") - DecimalDe(item, "VALOR_BASE_CIAP_BEM"));
}

namespace {

// Writes a column of the item that its dataset has (the look-up columns depend on its statement).
void DefineSeHouver(db::DataSet& item, const char* campo, const QVariant& valor) {
    if (db::Field* f = item.FindField(QLatin1String(campo)))
        f->SetValue(valor);
}

// One asset by code, with the descriptions of its category, brand, model, cost object and place.
std::unique_ptr<db::Query> AbreBem(const QVariant& codigoBem) {
    // The search is by code alone, without a company, and the lowest id wins among duplicates.
    // Left joins keep an asset whose category, brand, model, cost object or place is missing;
    // those descriptions are then Null.
    return xelpa::AbreConsultaDoContexto(
        QStringLiteral(
            "SELECT b.id_bem, b.descricao, b.complemento, b.id_categoria, b.id_marca_bem, b.id_modelo_bem, "
            "b.numero_serie, b.valor_base_depreciacao, b.vida_util, b.taxa_depreciacao, "
            "b.valor_depreciacao_acumulada, b.codigo_objeto_custo, b.id_local, b.responsavel, "
            "c.descricao desc_categoria, mb.codigo_marca_bem, mb.descricao desc_marca_bem, "
            "mo.codigo_modelo_bem, mo.descricao desc_modelo_bem, oc.descricao desc_objeto_custo, "
            "l.descricao desc_local FROM xelpa_fis.bem b "
            "LEFT JOIN xelpa_fis.categoria c ON c.id_categoria = b.id_categoria "
            "LEFT JOIN xelpa_fis.marca_bem mb ON mb.id_marca_bem = b.id_marca_bem "
            "LEFT JOIN xelpa_fis.modelo_bem mo ON mo.id_modelo_bem = b.id_modelo_bem "
            "LEFT JOIN xelpa_ger.objeto_custo oc ON oc.codigo_objeto_custo = b.codigo_objeto_custo "
            "LEFT JOIN xelpa_fis.local l ON l.id_local = b.id_local "
            "WHERE b.codigo_bem = CAST(:CODIGO_BEM AS numeric) ORDER BY b.id_bem LIMIT 1"),
        {{QStringLiteral("CODIGO_BEM"), codigoBem}});
}

} // namespace

// Copies an existing asset's data into the item that names it by CODIGO_BEM. The result says
// whether the asset exists, not whether anything was copied: an item outside edit mode still gives
// true. A blank code gives false and leaves the item untouched, ID_BEM included.
bool CopiaBemExistente(db::DataSet& item) {
    const QVariant codigo = ValorDe(item, QStringLiteral("CODIGO_BEM"));
    if (Vazio(codigo))
        return false;
    auto bem = AbreBem(codigo);
    if (bem->IsEmpty()) {
        // A code that names no asset links the item to none.
        if (EmEdicao(item))
            DefineSeHouver(item, "ID_BEM", QVariant());
        return false;
    }
    if (!EmEdicao(item))
        return true;
    // Each pair is a column of AbreBem followed by the item field it fills. The first name must
    // exist in that query, while the second may be missing from the item.
    static const char* const kCopia[][2] = {
        {"DESCRICAO", "DESCRICAO_BEM"},
        {"ID_BEM", "ID_BEM"},
        {"COMPLEMENTO", "COMPLEMENTO_BEM"},
        {"ID_CATEGORIA", "ID_CATEGORIA_BEM"},
        {"ID_MARCA_BEM", "ID_MARCA_BEM"},
        {"ID_MODELO_BEM", "ID_MODELO_BEM"},
        {"NUMERO_SERIE", "NUMERO_SERIE_BEM"},
        {"VALOR_BASE_DEPRECIACAO", "VALOR_BASE_DEPRECIACAO_BEM"},
        {"VIDA_UTIL", "VIDA_UTIL_BEM"},
        {"TAXA_DEPRECIACAO", "TAXA_DEPRECIACAO_BEM"},
        {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"CODIGO_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO_BEM"},
        {"ID_LOCAL", "ID_LOCAL_BEM"},
        {"RESPONSAVEL", "RESPONSAVEL_BEM"},
        {"DESC_CATEGORIA", "DESC_CATEGORIA"},
        {"CODIGO_MARCA_BEM", "CODIGO_MARCA_BEM"},
        {"DESC_MARCA_BEM", "DESC_MARCA_BEM"},
        {"CODIGO_MODELO_BEM", "CODIGO_MODELO_BEM"},
        {"DESC_MODELO_BEM", "DESC_MODELO_BEM"},
        {"DESC_OBJETO_CUSTO", "DESC_OBJETO_CUSTO"},
        {"DESC_LOCAL", "DESC_LOCAL"},
    };
    // Nulls are copied too, so nothing of a previously chosen asset stays behind in these fields.
    for (const auto& par : kCopia)
        DefineSeHouver(item, par[1], bem->FieldByName(QLatin1String(par[0])).Value());
    return true;
}

// Resolves CODIGO_AGREGADO, the code of the asset this one is aggregated to, into its id and
// description. A blank code clears both, since an id left over would keep the old link.
void AtualizaAgregado(db::DataSet& item) {
    const QVariant codigo = ValorDe(item, QStringLiteral("CODIGO_AGREGADO"));
    if (Vazio(codigo)) {
        if (EmEdicao(item)) {
            DefineSeHouver(item, "DESC_AGREGADO", QString());
            DefineSeHouver(item, "ID_AGREGADO", QVariant());
        }
        return;
    }
    auto bem = AbreBem(codigo);
    if (!EmEdicao(item))
        return;
    // An unknown code aggregates the item to no asset rather than to the one named before.
    DefineSeHouver(item, "DESC_AGREGADO",
                   bem->IsEmpty() ? QVariant(QString())
                                  : bem->FieldByName(QStringLiteral("DESCRICAO")).Value());
    DefineSeHouver(item, "ID_AGREGADO",
                   bem->IsEmpty() ? QVariant() : bem->FieldByName(QStringLiteral("ID_BEM")).Value());
}

// Applies the chosen asset category to the item and reports through the result how depreciation is
// to be presented. Outside edit mode it changes nothing and returns the default result.
DepreciacaoCategoria AtualizaCategoriaBem(db::DataSet& item) {
    DepreciacaoCategoria r;
    if (!EmEdicao(item))
        return r;
    auto c = xelpa::AbreConsultaDoContexto(
        QStringLiteral("SELECT calcular_depreciacao, taxa_depreciacao, vida_util, descricao "
                       "FROM xelpa_fis.categoria WHERE id_categoria = CAST(:ID AS numeric)"),
        {{QStringLiteral("ID"), ValorDe(item, QStringLiteral("ID_CATEGORIA_BEM"))}});
    // A category that is not found yields Null here, which also clears the description and the
    // flag in the item and leaves mostra false.
    const QVariant calcula =
        c->IsEmpty() ? QVariant() : c->FieldByName(QStringLiteral("CALCULAR_DEPRECIACAO")).Value();
    DefineSeHouver(item, "DESC_CATEGORIA",
                   c->IsEmpty() ? QVariant() : c->FieldByName(QStringLiteral("DESCRICAO")).Value());
    DefineSeHouver(item, "CALCULAR_DEPRECIACAO", calcula);
    r.mostra = !calcula.isNull() && calcula.toInt() == 1;
    if (!r.mostra)
        return r;
    const Decimal taxa = DecimalDe(*c, "TAXA_DEPRECIACAO");
    // A category with a rate of its own imposes it: the item's rate is overwritten and the useful
    // life recomputed from it, so the two agree. A rate of 10 gives a life of 10. With a zero rate
    // the item keeps its own values.
    r.travada = !taxa.IsZero();
    if (r.travada) {
        item.FieldByName(QStringLiteral("TAXA_DEPRECIACAO_BEM")).SetAsBCD(taxa);
        item.FieldByName(QStringLiteral("VIDA_UTIL_BEM")).SetAsBCD(VidaUtil(taxa));
    }
    return r;
}

// Returns the message for the user when the located quantities exceed the purchased one, and no
// value when they are acceptable. With 4 purchased, a sum of 4 passes and 5 is refused; a sum of
// zero or less always passes.
std::optional<QString> VerificaQuantidadeLocalizacoes(const Decimal& soma, const Decimal& quantidadeCompra) {
    if (soma > Decimal() && soma > quantidadeCompra)
        return QStringLiteral(
            "A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! ");
    return std::nullopt;
}

// Hands the item's assets out to its locations by giving each asset the cost object of the
// location whose range holds its position. Both sides are ordered by id, so the same data gives
// the same distribution.
void DistribuiBensLocalizacoes(const QVariant& sequencialItemEntrada) {
    // The running total "ate" is the last position of a location, and its range starts after ate -
    // qtde. Quantities 2 and 3 give totals 2 and 5: assets 1 and 2 go to the first location, 3 to
    // 5 to the second, and a sixth keeps its cost object. Fractions are cut off first, so 2.7
    // counts as 2 and 0.5 takes no asset.
    auto q = NovaConsulta(
        QStringLiteral("WITH l AS (SELECT codigo_objeto_custo, SUM(trunc(quantidade)) OVER (ORDER BY "
                       "id_localizacao_bem) ate, "
                       "trunc(quantidade) qtde FROM xelpa_fis.localizacao_bem "
                       "WHERE sequencial_item_entrada = CAST(:ITEM AS numeric)), "
                       "b AS (SELECT id_bem, row_number() OVER (ORDER BY id_bem) n FROM xelpa_fis.bem "
                       "WHERE sequencial_item_entrada = CAST(:ITEM AS numeric)), "
                       "d AS (SELECT b.id_bem, l.codigo_objeto_custo FROM b JOIN l ON b.n > l.ate - l.qtde "
                       "AND b.n <= l.ate) "
                       "UPDATE xelpa_fis.bem x SET codigo_objeto_custo = d.codigo_objeto_custo FROM d WHERE "
                       "x.id_bem = d.id_bem"));
    q->ParamByName(QStringLiteral("ITEM")).SetValue(sequencialItemEntrada);
    db::UnitOfWork::Run([&](db::UnitOfWork&) { q->ExecSQL(); });
}

// Resolves the brand code into the id and description of the item. It has to run before
// AtualizaModeloBem, which searches within ID_MARCA_BEM. A blank code leaves both fields as they
// are.
void AtualizaMarcaBem(db::DataSet& item) {
    const QVariant codigo = ValorDe(item, QStringLiteral("CODIGO_MARCA_BEM"));
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return;
    const QString tabela = QStringLiteral("XELPA_FIS.MARCA_BEM");
    const QString chave = QStringLiteral("CODIGO_MARCA_BEM");
    item.FieldByName(QStringLiteral("ID_MARCA_BEM"))
        .SetValue(xelpa::BuscaCampo(tabela, QStringLiteral("ID_MARCA_BEM"), chave, {}, codigo));
    item.FieldByName(QStringLiteral("DESC_MARCA_BEM"))
        .SetValue(xelpa::BuscaCampo(tabela, QStringLiteral("DESCRICAO"), chave, {}, codigo));
}

// Resolves the model code within the item's brand, because the search is limited to models of that
// brand. Without a code or a brand id the item is not changed.
void AtualizaModeloBem(db::DataSet& item) {
    const QVariant codigo = ValorDe(item, QStringLiteral("CODIGO_MODELO_BEM"));
    const QVariant marca = ValorDe(item, QStringLiteral("ID_MARCA_BEM"));
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty() || marca.isNull())
        return;
    const QString tabela = QStringLiteral("XELPA_FIS.MODELO_BEM");
    const QString chave = QStringLiteral("CODIGO_MODELO_BEM");
    const QString filtro = QStringLiteral("ID_MARCA_BEM = :MARCA");
    const QVariantMap valores{{QStringLiteral("MARCA"), marca}};
    item.FieldByName(QStringLiteral("ID_MODELO_BEM"))
        .SetValue(xelpa::BuscaCampo(tabela, QStringLiteral("ID_MODELO_BEM"), chave, filtro, valores, codigo));
    item.FieldByName(QStringLiteral("DESC_MODELO_BEM"))
        .SetValue(xelpa::BuscaCampo(tabela, QStringLiteral("DESCRICAO"), chave, filtro, valores, codigo));
}

// The caller binds :ID_MARCA_BEM; a Null brand lists no models.
QString SqlPesquisaModeloBem() {
    return QStringLiteral(
        "SELECT m.codigo_modelo_bem \"Código\", m.descricao \"Modelo\" FROM xelpa_fis.modelo_bem m "
        "WHERE m.id_marca_bem = CAST(:ID_MARCA_BEM AS numeric) ORDER BY m.descricao");
}

// Places without a cost object are listed in both forms. The others must belong to the cost object
// in :OBJETO, or to one of the item's locations through :SEQUENCIAL_ITEM_ENTRADA, so the parameter
// to bind depends on the flag.
QString SqlPesquisaLocalBem(bool porObjetoCusto) {
    return QStringLiteral("SELECT l.descricao \"Local\", l.id_local \"Código\" FROM xelpa_fis.local l "
                          "WHERE l.codigo_objeto_custo IS NULL OR %1 ORDER BY l.descricao")
        .arg(porObjetoCusto
                 ? QStringLiteral("l.codigo_objeto_custo = CAST(:OBJETO AS numeric)")
                 : QStringLiteral(
                       "l.codigo_objeto_custo IN (SELECT b.codigo_objeto_custo "
                       "FROM xelpa_fis.localizacao_bem b "
                       "WHERE b.sequencial_item_entrada = CAST(:SEQUENCIAL_ITEM_ENTRADA AS numeric))"));
}

// An asset counts as active while it has no write-off date (data_baixa).
QString SqlPesquisaBemAtivo() {
    return QStringLiteral("SELECT b.descricao \"Descrição\", b.codigo_bem \"Código\" FROM xelpa_fis.bem b "
                          "WHERE b.data_baixa IS NULL ORDER BY b.descricao");
}

// Uses the same ativo = 1 condition as the cost object look-up in LeDescricoesLocalBem, so both
// work on the same set.
QString SqlPesquisaObjetoCustoAtivo() {
    return QStringLiteral("SELECT o.descricao \"Objeto Custo\", o.codigo_objeto_custo \"Código\" "
                          "FROM xelpa_ger.objeto_custo o WHERE o.ativo = 1 ORDER BY o.descricao");
}

QString SqlPesquisaFuncionario() {
    return QStringLiteral(
        "SELECT f.codigo_funcionario \"Código\", f.nome \"Nome\" FROM xelpa_rh.funcionario f "
        "ORDER BY f.nome");
}

// Reads the descriptions of the item's cost object, place and responsible employee. A blank code
// gives an empty text without a database call.
DescricoesLocalBem LeDescricoesLocalBem(const db::DataSet& item) {
    const auto busca = [&](const char* tabela, const char* coluna, const char* chave, const char* filtro,
                           const char* campo) {
        const QVariant codigo = ValorDe(item, QLatin1String(campo));
        return Vazio(codigo) ? QString()
                             : xelpa::BuscaCampo(QLatin1String(tabela), QLatin1String(coluna),
                                                 QLatin1String(chave), QLatin1String(filtro), codigo)
                                   .toString();
    };
    // The values fill DescricoesLocalBem by position, so this order must follow the order of its
    // members.
    return {busca("XELPA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "ATIVO = 1",
                  "CODIGO_OBJETO_CUSTO_BEM"),
            busca("XELPA_FIS.LOCAL", "DESCRICAO", "ID_LOCAL", "", "ID_LOCAL_BEM"),
            busca("XELPA_RH.FUNCIONARIO", "NOME", "CODIGO_FUNCIONARIO", "", "RESPONSAVEL_BEM")};
}

// Builds the query for serial and plate numbers of the item's assets. Only an update statement is
// supplied. The row number and the asset code are for display and are not written back; the left
// join keeps rows that have no asset yet.
db::Query* CriaSeriePlaca(QObject* dono) {
    return xelpa::CriaConsulta(
        dono, QStringLiteral("Q_SeriePlaca"),
        QStringLiteral(
            "SELECT row_number() OVER (ORDER BY ib.id_item_entrada_bem) seq, ib.id_item_entrada_bem, "
            "b.codigo_bem, ib.sequencial_item_entrada, ib.id_bem, ib.numero_serie, ib.numero_placa_registro "
            "FROM xelpa_mat.item_entrada_bem ib LEFT JOIN xelpa_fis.bem b ON b.id_bem = ib.id_bem "
            "WHERE ib.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA ORDER BY ib.id_item_entrada_bem"),
        QString(),
        QStringLiteral("UPDATE xelpa_mat.item_entrada_bem SET id_item_entrada_bem = :ID_ITEM_ENTRADA_BEM, "
                       "sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA, id_bem = :ID_BEM, "
                       "numero_serie = :NUMERO_SERIE, numero_placa_registro = :NUMERO_PLACA_REGISTRO "
                       "WHERE id_item_entrada_bem = :OLD_ID_ITEM_ENTRADA_BEM"),
        QString());
}

// Loads the rows of the given item; call it again whenever the current item changes.
void AbreSeriePlaca(db::Query& q, const QVariant& sequencialItemEntrada) {
    Reabre(q, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada);
}

// Builds the editable query for how the item's quantity is split over cost objects, the rows
// DistribuiBensLocalizacoes works from. New rows must carry their own ID_LOCALIZACAO_BEM and item
// key, because the insert takes both from the row. The description comes from the join and is not
// saved, and the update cannot move a row to another item.
db::Query* CriaLocalizacaoBem(QObject* dono) {
    return xelpa::CriaConsulta(
        dono, QStringLiteral("Q_Localizacao_Bem"),
        QStringLiteral(
            "SELECT l.id_localizacao_bem, l.sequencial_item_entrada, l.codigo_objeto_custo, l.quantidade, "
            "o.descricao FROM xelpa_fis.localizacao_bem l JOIN xelpa_ger.objeto_custo o "
            "ON o.codigo_objeto_custo = l.codigo_objeto_custo "
            "WHERE l.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA ORDER BY l.id_localizacao_bem"),
        QStringLiteral(
            "INSERT INTO xelpa_fis.localizacao_bem (id_localizacao_bem, sequencial_item_entrada, "
            "codigo_objeto_custo, quantidade) VALUES (:ID_LOCALIZACAO_BEM, :SEQUENCIAL_ITEM_ENTRADA, "
            ":CODIGO_OBJETO_CUSTO, :QUANTIDADE)"),
        QStringLiteral("UPDATE xelpa_fis.localizacao_bem SET codigo_objeto_custo = :CODIGO_OBJETO_CUSTO, "
                       "quantidade = :QUANTIDADE WHERE id_localizacao_bem = :OLD_ID_LOCALIZACAO_BEM"),
        QStringLiteral(
            "DELETE FROM xelpa_fis.localizacao_bem WHERE id_localizacao_bem = :OLD_ID_LOCALIZACAO_BEM"));
}

void AbreLocalizacaoBem(db::Query& q, const QVariant& sequencialItemEntrada) {
    Reabre(q, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada);
}

} // namespace invoice_items
