/*
 * Writes one row of xelpa_mat.nota_entrada_documentos for each document the import references,
 * tied to the invoice whose key is passed in. The entry category decides first whether anything is
 * written. A reference then takes one of two paths, by access key or by paper model, and each path
 * may replace a provisional type "I" with a link to a registered document. Both paths only fill
 * local values, and a single insert at the end of the loop body writes them, with null for
 * whatever was not set.
 */
#include "xml_import/older/DocumentosReferenciadosAnterior.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/shared/CamposImportador.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"

namespace xml_import {

using core::Decimal;

void gravaDocumentosReferenciados(ImportadorAnterior& importador, core::Chave sequencialNotaEntrada) {
    // Without a valid category the flag is not read at all, and no reference is written.
    const core::Chave categoria = importador.SeqCategoriaEntrada();
    if (!categoria.valida() || CategoriaGravacao::Le(categoria).relacionarDocumentos != 1)
        return;
    const QVariant nota = sequencialNotaEntrada.valor();
    const QVariant empresa = ChaveComoNumero(importador.CodigoEmpresa);
    db::MemDataSet& refs = importador.RxMemoryDocRelacionados;
    auto campo = [&refs](const char* nome) {
        return refs.FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    // The loop moves the cursor of RxMemoryDocRelacionados and leaves it at the end, so a caller
    // that needs a current row must position it again.
    for (refs.First(); !refs.Eof(); refs.Next()) {
        // Each row carries only what its own reference sets.
        QVariant tipo, modelo, chave, entrada, saida, produtor, numero, serie, emissao;
        const QString chaveAcesso = campo("chaveacesso");
        if (!chaveAcesso.isEmpty()) {
            // "I" stands until the query below finds the key among the company's documents. The
            // key itself is kept in all three cases, linked or not.
            tipo = QStringLiteral("I");
            chave = chaveAcesso;
            auto q = xelpa::AbreConsulta(
                QStringLiteral("SELECT t.tipo_documento, t.sequencial_nota FROM xelpa_nfe.nota_fiscal t "
                               "WHERE t.chave_acesso = :chave_acesso AND t.codigo_empresa = :codigo_empresa "
                               "ORDER BY t.id_nota_fiscal"),
                {{QStringLiteral("chave_acesso"), chaveAcesso}, {QStringLiteral("codigo_empresa"), empresa}});
            // The last one found decides.
            for (; !q->Eof(); q->Next()) {
                // Type 1 is outbound; a null or other type counts as inbound.
                const bool saidaPropria = !q->Fields(0).IsNull() && q->Fields(0).AsInteger() == 1;
                modelo = QStringLiteral("NFE");
                tipo = saidaPropria ? QStringLiteral("S") : QStringLiteral("E");
                // Both links are set on each pass, one of them to null, so that an inbound match
                // followed by an outbound one does not leave the row pointing to two invoices.
                entrada = saidaPropria ? QVariant() : q->Fields(1).Value();
                saida = saidaPropria ? q->Fields(1).Value() : QVariant();
            }
        } else {
            const QString mod = campo("Mod");
            if (mod == u"1" || mod == u"01")
                modelo = QStringLiteral("NF");
            else if (mod == u"4" || mod == u"04")
                modelo = QStringLiteral("NFP");
            // With another model or none, every value stays null, and the insert below still
            // writes a row holding just its own key and the invoice's.
            if (!db::IsNull(modelo)) {
                const QString valor = campo("Valor");
                const QDate data = DataDoTexto(campo("DataEmissao"));
                // An unreadable date is bound as null. The SQL equality then matches no row, so
                // the reference ends as "I" with a null date.
                QVariantMap v{{QStringLiteral("data_emissao"), data.isValid() ? QVariant(data) : QVariant()},
                              {QStringLiteral("especie"), campo("especie")},
                              {QStringLiteral("numero_doc"), campo("Nota")},
                              {QStringLiteral("serie"), campo("serie")}};
                QString sql = QStringLiteral(
                    "SELECT n.id_nota_fiscal_produtor FROM xelpa_pec.nota_fiscal_produtor n "
                    "WHERE n.data_emissao::date = CAST(:data_emissao AS date) AND n.especie = :especie "
                    "AND n.numero_nota_fiscal_produtor::text = :numero_doc AND n.serie = :serie "
                    "AND n.chave_acesso IS NULL");
                // A value of "0" leaves the total out of the search: "0" matches on date, species,
                // number and series alone, while "150.00" must also equal valor_total.
                if (valor != u"0") {
                    const std::optional<Decimal> total = Decimal::Parse(valor.toStdString());
                    // Raising here leaves the loop after earlier references were already inserted,
                    // so undoing them depends on the caller's unit of work.
                    if (!total)
                        throw core::Exception(
                            QStringLiteral("'%1' não é um valor numérico válido").arg(valor));
                    sql += QStringLiteral(" AND n.valor_total = :valor");
                    v.insert(QStringLiteral("valor"), QVariant::fromValue(*total));
                }
                // The type doubles as the "not found" mark tested after the loop. With several
                // matches, the one with the highest id_nota_fiscal_produtor remains.
                tipo = QStringLiteral("I");
                for (auto q =
                         xelpa::AbreConsulta(sql + QStringLiteral(" ORDER BY n.id_nota_fiscal_produtor"), v);
                     !q->Eof(); q->Next()) {
                    tipo = QStringLiteral("R");
                    produtor = q->Fields(0).Value();
                }
                // A linked row ("R") leaves these three null and identifies the document through
                // id_nota_fiscal_produtor.
                if (tipo.toString() == u"I") {
                    serie = campo("serie");
                    numero = campo("Nota");
                    emissao = data.isValid() ? QVariant(data) : QVariant();
                }
            }
        }
        xelpa::ExecutaSql(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada_documentos
  (id_nota_entrada_documentos, sequencial_nota_entrada, tipo, modelo, chave_acesso, nota_entrada_relacionada,
   nota_saida_relacionada, id_nota_fiscal_produtor, numero_documento, serie, data_emissao)
VALUES (nextval('xelpa_mat.sq_nota_entrada_documentos'), :nota, :tipo, :modelo, :chave, :entrada, :saida,
        :produtor, :numero, :serie, CAST(:emissao AS timestamp)))"),
                          {{QStringLiteral("nota"), nota},
                           {QStringLiteral("tipo"), tipo},
                           {QStringLiteral("modelo"), modelo},
                           {QStringLiteral("chave"), chave},
                           {QStringLiteral("entrada"), entrada},
                           {QStringLiteral("saida"), saida},
                           {QStringLiteral("produtor"), produtor},
                           {QStringLiteral("numero"), numero},
                           {QStringLiteral("serie"), serie},
                           {QStringLiteral("emissao"), emissao}});
    }
}

} // namespace xml_import
