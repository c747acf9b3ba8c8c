#pragma once
// The divergence report of the day's XML imports of a company: what the tax authority returned for
// each imported key, on an A4 page with the company's name and logo.

#include "platform/core/Chave.h"
#include "platform/report/Report.h"

#include <memory>

namespace db {
class Query;
}

namespace xml_import {

class RelatorioDivergencia {
public:
    // Reads the company's divergences of `dia` (on the shared connection, values bound).
    RelatorioDivergencia(core::Chave codigoEmpresa, const QDate& dia);
    ~RelatorioDivergencia();
    report::Report& Relatorio() { return m_relatorio; }
    db::Query& Q_Divergencia() { return *m_consulta; }

private:
    std::unique_ptr<db::Query> m_consulta;
    report::Report m_relatorio;
    bool m_logoCarregado = false;
};

} // namespace xml_import
