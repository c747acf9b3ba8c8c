/*
 * Gives the importers' in-memory datasets their fields, starts new item rows with zero rates and
 * turns document date texts into dates. The five rate fields must be defined before the first row
 * is added, because the new-row handler looks them up by name at that moment.
 */
#include "xml_import/shared/CamposImportador.h"

#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <vector>

namespace xml_import {
namespace campos {

void Define(db::MemDataSet& ds, std::initializer_list<Campo> campos) {
    for (const Campo& c : campos) {
        db::Field& f = ds.AddField(QLatin1String(c.nome), c.tipo,
                                   c.tipo == db::FieldType::String && c.tamanho == 0 ? 20 : c.tamanho);
        if (c.formato)
            f.DisplayFormat = QLatin1String(c.formato);
    }
}

} // namespace campos

void ZeraAliquotasDeItemNovo(db::MemDataSet& itens) {
    // The fields are found by name at the first new row (the table's fields stay while it lives).
    itens.OnNewRecord += [&itens, aliquotas = std::vector<db::Field*>()](db::DataSet&) mutable {
        if (aliquotas.empty()) {
            // Filled aside and moved over only when complete: if a lookup throws, aliquotas stays
            // empty and the next new row tries again.
            std::vector<db::Field*> campos;
            for (const char* f :
                 {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
                campos.push_back(&itens.FieldByName(QLatin1String(f)));
            aliquotas = std::move(campos);
        }
        for (db::Field* f : aliquotas)
            f->SetAsBCD(core::Decimal());
    };
}

// A day that does not exist, such as "31/02/2024", gives an invalid date.
QDate DataDoTexto(const QString& ddmmyyyy) {
    return QDate::fromString(ddmmyyyy, QStringLiteral("dd/MM/yyyy"));
}

} // namespace xml_import
