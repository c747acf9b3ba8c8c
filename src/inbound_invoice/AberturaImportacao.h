#pragma once
// What the register opens of the supplier XML import without linking it (the import links the
// register: its save closes the invoice and asks the register to open the editor). src/module, the
// composition root, sets the entries at start-up; an entry not set is empty, and the caller then
// answers kRecursoIndisponivel.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace xelpa {

// The document handed to an importer, with the values the importer is given before it binds it.
struct DocumentoParaImportar {
    QByteArray xml;
    QString especie; // "NFE" or "CTE"
    QVariant codigoEmpresa;
    QString chaveAcesso; // NF-e: the key; empty for a CT-e
    QString ufEmpresa;   // the company's state; empty: the importer's own
};

// One importer screen, created for one document and shown once.
class ImportadorDaGeracao {
public:
    virtual ~ImportadorDaGeracao() = default;
    // Binds the document; raises the importer's refusal.
    virtual void ExecutaWS(const DocumentoParaImportar& documento) = 0;
    // The parties' tax ids as the importer read them (CNPJ, else CPF).
    virtual QString CNPJDestinatario() const = 0;
    virtual QString CNPJEmitente() const = 0;
    virtual void DefineFornecedor(double codigoFornecedor) = 0;
    // Shows the importer modally; it is released with this object.
    virtual void Mostra() = 0;
};

struct AberturaImportacao {
    // The newest importer's screen (NF-e 4.00, CT-e 3.00 and 4.00) with `dono` as its owner: the
    // register's inbox binds the document, checks its parties, sets the supplier and shows it.
    std::function<std::unique_ptr<ImportadorDaGeracao>(QWidget* dono)> criaImportador;
    // The fetch dialog "Dados XML" for the company, owned by `dono` (made once and kept), shown
    // modally; it hands the document to the importer of its generation.
    std::function<void(QWidget* dono, const QVariant& codigoEmpresa)> abreDadosXml;
};

// Sets the entries (src/module); the register and its tabs read them.
void DefineAberturaImportacao(AberturaImportacao abertura);
const AberturaImportacao& AberturaDaImportacao();

} // namespace xelpa
