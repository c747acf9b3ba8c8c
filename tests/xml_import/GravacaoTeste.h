#pragma once
// What the save's tests share: a database of their own seeded with the company, the sample
// documents' issuers, the entry categories and the document models, and an importer loaded with a
// sample document, ready to be saved.

#include "FonteTeste.h"
#include "platform/core/Exception.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"

namespace xml_import_teste {

// What an action raised: its text, "<abort>" for the silent abort, empty when it raised nothing.
inline QString Recusa(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const core::EAbort&) {
        return QStringLiteral("<abort>");
    } catch (const core::Exception& e) {
        return e.Message();
    }
    return {};
}

// A text as failure messages print it.
inline std::string S(const QString& s) {
    return s.toStdString();
}

constexpr double kEmpresa = 990031;
constexpr double kFornecedor = 990011;     // the NF-e sample's issuer
constexpr double kTransportadora = 990012; // the CT-e sample's issuer
constexpr core::Chave kCategoria{990101};  // a plain purchase category
const char* const kChaveNFe = "42220575277525000178550030000292481295366801";
const char* const kChaveCTe = "41181028796029000140570260000000081486169211";

class GravacaoTest : public testsupport::DbTest {
protected:
    GravacaoTest() { UseOwnDatabase(); }
    void SetUp() override;

    // Statements separated by ";" at the end of a line.
    void Comandos(const QString& sql);
    // A category copied from the plain one with the flags given as "COL = value, ...".
    core::Chave Categoria(qint64 codigo, const QString& flags);
    // The NF-e sample (or the CT-e sample) bound and loaded; `multiCte` drives it on the batch's road.
    ImportadorXml& Carrega(bool nfe = true, bool multiCte = false, const QByteArray& xml = {});
    // An item row with these fields (material 990101 exists).
    void Item(ImportadorXml& i, const QVariantMap& campos);
    // The save's screen values of a good import: entry and issue dates today, the plain category.
    TelaGravacao Tela() const;
    // The invoice rows of the company.
    int Notas() {
        return Conta(
            QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 990031"));
    }
    // A column of the only invoice of the company with the key.
    QString Coluna(const char* coluna, const char* chave = kChaveNFe);

    FonteTeste fonte;
    std::unique_ptr<LinhasImportacaoXml> linhas;
    std::unique_ptr<ImportadorXml> importador;
    ui::ScriptedDialogs dialogs;
};

} // namespace xml_import_teste
