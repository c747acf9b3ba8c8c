#pragma once
// The payable list's two reports: the list report ("Listagem de Títulos a Pagar") of the payables
// the list shows, and the cheque request of the selected payables.

#include "framework/U_Relatorio_Default.h"

#include <QVariant>
#include <array>
#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace payables {

// The status boxes of the list, as the report's check marks show them.
struct MarcasDaListagem {
    bool abertos = false;
    bool liquidados = false;
    bool vencidos = false;
    bool pagFor = false;
};

// The list report over the list's rows (A4 portrait, margins of 6.35 mm): the marks, the company of
// the company box, the payables and the totals of the four amounts.
std::unique_ptr<report::Report> CriaListagemTitulosPagar(db::DataSet& titulos, const MarcasDaListagem& marcas,
                                                         const QString& empresa);

// The cheque request of the payables whose keys are given: each with its late interest until today
// and its discount, and the total.
class TF_Relatorio_Solicitacao_Cheque : public xelpa::TF_Relatorio_Default {
public:
    TF_Relatorio_Solicitacao_Cheque();
    ~TF_Relatorio_Solicitacao_Cheque() override;

    std::unique_ptr<db::Query> Q_Solicitacao;

    // Opens the request on the keys (bound as one list, never spliced).
    void Abre(const QList<QVariant>& chaves);
};

// The keys as one bound value of a numeric[] parameter ("{1,2,3}").
QString ListaDeChaves(const QList<QVariant>& chaves);

} // namespace payables
