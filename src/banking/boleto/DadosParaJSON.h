#pragma once
// The field maps of the slip-registration service: which dataset column fills which JSON key, and
// as what type. A map is an ordered list of entries; an object is built from a dataset's current
// row by writing every entry's key in the map's order (nlohmann's ordered JSON keeps it).

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace db {
class DataSet;
}

namespace boleto {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One entry of a map: the dataset column (empty when the key has no column), the JSON key and the
// type of the value.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : m_coluna(std::move(ANomeColunaDataSet))
        , m_chave(std::move(ANomeColunaAPI))
        , m_tipo(ATipoDoCampoJSon) {}

    const QString& NomeColunaDataSet() const { return m_coluna; }
    const QString& NomeColunaAPI() const { return m_chave; }
    TJSONTipoCampo TipoDoCampoJSON() const { return m_tipo; }
    void SetNomeColunaDataSet(const QString& v) { m_coluna = v; }
    void SetNomeColunaAPI(const QString& v) { m_chave = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { m_tipo = v; }

private:
    QString m_coluna;
    QString m_chave;
    TJSONTipoCampo m_tipo;
};

// A field map owns its entries.
using MapaCampos = std::vector<TDeDadosParaJSON>;

// The slip's 58 entries, from TituloLocalPagamento to TituloTipoCobranca. Built once.
const MapaCampos& MapaCamposBoleto();
// The print request's one entry: TIPO_IMPRESSAO_PLUGBOLETO as the integer TipoImpressao.
const MapaCampos& MapaCamposImpressao();

// Puts one entry's value from the dataset's current row under its key. The column is looked up by
// name without regard to case; an entry without a column counts as a missing column.
//   found: tpString the column's display text (in a slip every "Á" becomes "A"); tpNumeric a
//   number for a float column, an integer for an integer column, nothing at all for any other
//   column; tpInteger an integer; tpBoolean a Boolean; tpDate Null for a blank column, else
//   "dd-mm-yyyy"; tpDateTime Null or "dd-mm-yyyyThh:nn:ss.zzz"; tpMoney the display text read as a
//   Brazilian number and written as text "#,##0.00" (1.234,50). A money column that is blank or no
//   number raises core::Exception naming the column.
//   missing: tpString "", tpBoolean false, tpDate and tpDateTime Null, any other type 0.
void AdicionaCampo(nlohmann::ordered_json& objeto, const db::DataSet& ds, const TDeDadosParaJSON& entrada,
                   bool boleto);

// Every entry of the map, in order, over the current row.
nlohmann::ordered_json ObjetoDoMapa(const db::DataSet& ds, const MapaCampos& mapa, bool boleto);

} // namespace boleto
