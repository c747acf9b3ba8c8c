#pragma once
// What the item grids of every importer generation share: the row's fields by their names, the
// one-row lookups answered from the mapping's batch while one is prepared, the rate columns left
// read-only, the cost distribution's visibility, and the wrappers that bind a rule to a field.

#include "platform/core/Event.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace db {
class DataSet;
class Field;
class MemDataSet;
} // namespace db

namespace xml_import {

class LoteConsultasXml;
struct PesquisaXml;

// A code of digits only as a number; anything else (an empty text included) is Null: no code of a
// numeric table.
QVariant CodigoDoTexto(const QString& texto);
// An empty text is bound as Null.
QVariant NuloSeVazio(const QString& texto);

// The item grid's tax mapping columns: what the screens lock while the entry tax rules write them.
inline constexpr const char* kColunasImpostoDaGrade[] = {"CfopPara",    "IcmsPara",      "AliquotaIcms",
                                                         "IpiPara",     "AliquotaIPI",   "CofinsPara",
                                                         "AliquotaPis", "AliquotaCofins"};

class GradeItensBase {
public:
    // Rate fields the situation codes leave read-only.
    const std::set<QString>& AliquotasSomenteLeitura() const { return m_somenteLeitura; }
    // The current item's cost distribution is shown.
    bool DistribuicaoVisivel() const { return m_distribuicao; }
    // The screen follows: the rate columns, the distribution group.
    std::function<void()> aoMudarColunas;
    std::function<void()> aoMudarDistribuicao;

    // Ends the mapping's batch.
    void EncerraLote();
    // How many statements the last mapping's lookups sent (the batched ones and each miss).
    int LeiturasDoUltimoLote() const { return m_leiturasUltimoLote; }
    // A rule's one-row lookup: answered from the mapping's batch while one is prepared, else read.
    std::shared_ptr<db::DataSet> le(const QString& sql, const QVariantMap& valores);

protected:
    // `dados`: the grid's rows; `confere`: true once the header load has finished.
    GradeItensBase(db::MemDataSet& dados, const bool& confere);
    ~GradeItensBase();

    // The rows' fields are defined once, before the rules: each is found by its name once.
    db::Field& campo(const char* nome);
    // The current row's material as a code (Null when it is not one).
    QVariant material();
    // The grid's rows in edit when they are browsed.
    void edita();
    // The current row posted when it is being edited.
    void gravaLinha();
    // Turns the read-only mark of the rate fields on or off; the screen follows a change.
    void somenteLeitura(std::initializer_list<const char*> campos, bool ligado);
    // The distribution shown or hidden; the screen follows a change.
    void defineDistribuicao(bool visivel);
    // The factor `fator` reads (its first column) stored, when it reads a row.
    void defineFator(const std::shared_ptr<db::DataSet>& fator);
    // The quantity taken in the stock unit by the factor (and, with `compra`, the purchase quantity
    // as typed).
    void converteQuantidade(bool compra);
    // Whether the code stands among the rows of the CFOP search.
    bool cfopNaPesquisa(const PesquisaXml& pesquisa, const QVariant& codigo);

    // A field rule that runs only once the header load has finished, and one that always runs.
    template <class Grade> auto quandoConfere(void (Grade::*regra)()) {
        Grade* grade = static_cast<Grade*>(this);
        const bool* confere = &m_confere;
        return [grade, confere, regra](db::Field&) {
            if (*confere)
                (grade->*regra)();
        };
    }
    template <class Grade> auto sempre(void (Grade::*regra)()) {
        Grade* grade = static_cast<Grade*>(this);
        return [grade, regra](db::Field&) {
            (grade->*regra)();
        };
    }

    // A rule bound to the rows, removed with the grid: the rows are its caller's and may outlive it.
    void liga(core::EventHandle ligacao) { m_ligacoes.emplace_back(std::move(ligacao)); }

    db::MemDataSet& m_dados;
    std::unique_ptr<LoteConsultasXml> m_lote;

private:
    const bool& m_confere;
    std::set<QString> m_somenteLeitura;
    bool m_distribuicao = false;
    int m_leiturasUltimoLote = 0;
    std::unordered_map<const char*, db::Field*> m_campos;
    std::vector<core::ScopedEventHandle> m_ligacoes;
};

} // namespace xml_import
