/*
 * Names the item fields once, in a macro list, and gives typed reads and writes over them whatever
 * holds the values. The list expands into an enum whose numbers index both the name table and the
 * arrays of the two implementations. Dec, Int, Texto and GravaDec sit in the base class and reach
 * the row only through the virtual Valor and Grava, so Null is handled the same way for both. The
 * dataset version finds its fields by name on first use; the in-memory version holds one QVariant
 * per field.
 */
#pragma once
// The item row the tax engine reads and writes, behind an accessor: over a dataset row (the
// invoice editor's item dataset) or over a plain set of values (tests, importers).

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <array>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace invoice_items {

// The item fields of the tax engine, named as the item dataset names them.
#define XELPA_CAMPOS_ITEM(X)                                                                                 \
    X(CODIGO_SITUACAO_TRIBUTARIA)                                                                            \
    X(SITUACAO_TRIBUTARIA_IPI)                                                                               \
    X(SITUACAO_TRIBUTARIA_PIS)                                                                               \
    X(CODIGO_TIPO_TRIBUTACAO)                                                                                \
    X(CODIGO_NATUREZA_OPERACAO)                                                                              \
    X(VALOR_MERCADORIA)                                                                                      \
    X(VALOR_DESCONTO_ITEM)                                                                                   \
    X(VALOR_FRETE)                                                                                           \
    X(VALOR_IPI)                                                                                             \
    X(DESTACA_IPI_BASE_CALCULO_ICMS)                                                                         \
    X(DESPESAS_ACESSORIAS)                                                                                   \
    X(DESCONTO_NOTA)                                                                                         \
    X(ICMS)                                                                                                  \
    X(REDUCAO_ICMS)                                                                                          \
    X(BASE_CALCULO_ICMS)                                                                                     \
    X(VALOR_ICMS_NFE)                                                                                        \
    X(ICMS_DIFERIDO)                                                                                         \
    X(MODALIDADE_ICMS)                                                                                       \
    X(VALOR_UNITARIO_PAUTA)                                                                                  \
    X(QUANTIDADE_CONVERSAO)                                                                                  \
    X(VALOR_ICMS_DESTACADO_NFE)                                                                              \
    X(ALIQUOTA_DESONERACAO)                                                                                  \
    X(VALOR_DESONERACAO)                                                                                     \
    X(FORMATO_ICMS_ST_RETIDO)                                                                                \
    X(BASE_CALCULO_ICMS_ST_RETIDO)                                                                           \
    X(ALIQUOTA_ICMS_ST_RETIDO)                                                                               \
    X(ALIQUOTA_RED_ICMS_ST_RETIDO)                                                                           \
    X(VALOR_ICMS_ST_RETIDO)                                                                                  \
    X(BASE_CALCULO_ICMS_ST)                                                                                  \
    X(ALIQUOTA_ICMS_ST)                                                                                      \
    X(ALIQUOTA_REDUCAO_ICMS_ST)                                                                              \
    X(VALOR_ICMS_ST)                                                                                         \
    X(IPI)                                                                                                   \
    X(BASE_CALCULO_IPI)                                                                                      \
    X(VALOR_IPI_NFE)                                                                                         \
    X(BASE_CALCULO_PIS)                                                                                      \
    X(BASE_CALCULO_COFINS)                                                                                   \
    X(ALIQUOTA_PERCENTUAL_PIS)                                                                               \
    X(ALIQUOTA_PERCENTUAL_COFINS)                                                                            \
    X(VALOR_PIS_NFE)                                                                                         \
    X(VALOR_COFINS_NFE)                                                                                      \
    X(POSSUI_EXCECAO_BASE_PIS_COFINS)                                                                        \
    X(DEDUZ_ICMS_BASE_PIS)                                                                                   \
    X(DEDUZ_ICMS_BASE_COFINS)                                                                                \
    X(DEDUZ_FECP_BASE_PIS)                                                                                   \
    X(DEDUZ_FECP_BASE_COFINS)                                                                                \
    X(DIFAL_VALOR_COMBATE_POBREZA)                                                                           \
    X(BASE_CALCULO_ISS)                                                                                      \
    X(ALIQUOTA_ISS)                                                                                          \
    X(VALOR_ISS)                                                                                             \
    X(SEQUENCIAL_NOTA_ENTRADA)                                                                               \
    X(SEQUENCIAL_ITEM_ENTRADA)                                                                               \
    X(CODIGO_MATERIAL)                                                                                       \
    X(ID_CLASSIFICACAO_FISCAL)                                                                               \
    X(TRIBUTACAO_ALTERADA_MANUAL)                                                                            \
    X(LIBERADO_VALOR_ICMS_NFE1)                                                                              \
    X(LIBERA_VALOR_DESONERACAO1)                                                                             \
    X(LIBERADO_VALOR_IPI_NFE1)                                                                               \
    X(LIBERADO_VALOR_PIS_NFE1)                                                                               \
    X(LIBERADO_VALOR_COFINS_NFE1)                                                                            \
    X(LIBERADO_VALOR_ISS1)

// An enumerator's number is its place in the list, counted from 0: CODIGO_SITUACAO_TRIBUTARIA is
// 0, SITUACAO_TRIBUTARIA_IPI is 1. Inserting a field in the middle renumbers those after it, so
// the numbers serve as array indexes and should not be stored. Quantidade, kept last, names no
// field; its number is the field count.
enum class CampoItem {
#define XELPA_ENUM(n) n,
    XELPA_CAMPOS_ITEM(XELPA_ENUM)
#undef XELPA_ENUM
        Quantidade
};
// Sizes the per-field arrays. Valid indexes run from 0 to kCamposItem - 1, so
// CampoItem::Quantidade must not be passed as a field.
constexpr int kCamposItem = int(CampoItem::Quantidade);

// The column name is the enumerator's own spelling, so renaming an entry of the list changes which
// dataset field is looked up.
QString NomeCampo(CampoItem c);

// The converting helpers are written once over Valor and Grava, so a new kind of row needs only
// the three pure virtuals. Neither Grava below tests the edit state: code that must not write to a
// browsed row has to ask EmEdicao first.
class ItemImposto {
public:
    virtual ~ItemImposto() = default;
    // The raw value, which may be Null; use it where Null has to be told from 0 or from an empty
    // text, since the helpers below merge them.
    virtual QVariant Valor(CampoItem c) const = 0;
    virtual void Grava(CampoItem c, const QVariant& v) = 0;
    // The row is in edit or insert state.
    virtual bool EmEdicao() const = 0;

    // Null reads as 0.
    core::Decimal Dec(CampoItem c) const;
    // Null gives 0, and so does a value QVariant cannot convert to an int, such as a text with
    // letters.
    int Int(CampoItem c) const;
    QString Texto(CampoItem c) const;
    // Wraps the decimal in a QVariant with no rounding here and passes it to Grava.
    void GravaDec(CampoItem c, const core::Decimal& v);
};

// Over the current row of a dataset; made for one computation (it keeps the field pointers). The five
// PIS/COFINS base-exception fields are optional: a dataset without them reads them as Null; every other field
// must exist.
class ItemDataSet : public ItemImposto {
public:
    // Keeps only a reference, so the dataset has to outlive this object. No field is looked up
    // yet; a missing mandatory one raises at its first use.
    explicit ItemDataSet(db::DataSet& ds);
    QVariant Valor(CampoItem c) const override;
    // Writing a missing optional field raises, although reading it gives Null.
    void Grava(CampoItem c, const QVariant& v) override;
    bool EmEdicao() const override;

private:
    // Const because Valor calls it, yet it fills the two mutable arrays on the first request for a
    // field.
    db::Field* campo(CampoItem c) const;
    db::DataSet& m_ds;
    // Pointers to fields of the dataset, not owned here. They must stay valid while this object is
    // in use, so recreating the dataset's fields calls for a new ItemDataSet.
    mutable std::array<db::Field*, kCamposItem> m_campos{};
    // Tells a field not looked up yet from an optional one looked up and not found, as both have
    // nullptr in m_campos; the missing one is thus searched for just once.
    mutable std::array<bool, kCamposItem> m_procurado{};
};

// Over plain values; in edit state unless told otherwise.
class ItemMemoria : public ItemImposto {
public:
    // A field not written yet gives a default-constructed QVariant, as a missing optional field
    // does in ItemDataSet.
    QVariant Valor(CampoItem c) const override { return m_valores[size_t(c)]; }
    // Stores the value in either state; the flag is only reported through EmEdicao.
    void Grava(CampoItem c, const QVariant& v) override { m_valores[size_t(c)] = v; }
    bool EmEdicao() const override { return m_emEdicao; }
    void SetEmEdicao(bool on) { m_emEdicao = on; }

private:
    std::array<QVariant, kCamposItem> m_valores{};
    bool m_emEdicao = true;
};

} // namespace invoice_items
