#pragma once
// The XML fetch dialog "Dados XML": obtains one supplier document and hands it to the importer
// generation of its layout version (GeracoesImportador.h). An NF-e comes by its access key from
// the document manager (edocs::GerenciadorDocumentos, the client the invoice editor's key check
// uses too); a CT-e from one file, or from a folder by a key its file name holds. Then the NF-e
// checks (key already entered, recipient, supplier) run and the importer is shown.
//
// One instance lives as long as the invoice list; each ImportaXML refreshes the company, the
// document manager's settings and the client, and the dialog stays open after an import or a
// refusal. The last CT-e folder (or file) and backup folder are remembered per user in the
// settings store under kChaveRegistroImportacaoXml.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"

#include "ui_U_Dados_XML_Novo.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DBRadioGroup;
}

namespace xelpa {

class ImportadorDocumentoRecebido;

// The user's key of the dialog's remembered values ("caminho", "caminhoBackup"); the value
// "permiteModoDesenvolvedor" = "1" there lets the developer mode be used at this workstation.
extern const QString kChaveRegistroImportacaoXml;

// The reply of the document manager for a key it does not hold.
extern const QString kMsgNotaNaoEncontrada;

// The form is its Designer class: the controls are its own members.
class TF_Dados_XML_Novo : public TF_Single_Form5, public Ui::TF_Dados_XML_Novo {
    Q_OBJECT
public:
    explicit TF_Dados_XML_Novo(QWidget* parent = nullptr);
    ~TF_Dados_XML_Novo() override;

    // Reads the company's document-manager settings (a missing one raises its message, in the
    // order host, port, group, user, password, delimiter), prepares the client, selects NF-e and
    // shows the dialog modally.
    void ImportaXML(QObject* Sender, const QVariant& CodigoEmpresa);
    // The import of what the dialog holds.
    void B_ImportaClick();
    // The layout version of the document of the chosen kind: a CT-e's from `sfile`, an NF-e's
    // from `retorno` (the manager's reply).
    QString retornaVersao(const QByteArray& sfile, const QByteArray& retorno) const;
    // Creates the importer of a CT-e's (or an NF-e's) generation, binds the document and keeps the
    // importer for the display; false when the generation gives none (not built yet).
    bool inicializaDePara(const QByteArray& sXML, const QString& sEspecie);
    // Moves the file of the last folder import to the backup folder: only for a CT-e taken from a
    // folder. The file keeps its name there unless one of that name exists: then " (n)" is added
    // before the extension, so no file is overwritten. The source is deleted only once the copy is
    // complete.
    void moverXML();
    // The user's remembered value `campo`; a missing value or any failure gives empty text.
    void salvarRegistro(const QString& dir, const QString& campo);
    // The text with accented letters by their base letter, some symbols replaced or removed and
    // the usual marks of a text encoded twice repaired; the import does not use it.
    static QString retiraCaracteres(const QString& retorno);
    QString carregarRegistro(const QString& campo) const;

    void rdgTipoDocumentoClick();
    void RGTipoImportacaoClick();
    void b_arquivoClick();
    void btnImportacaoPastaClick();
    void btnCaminhoBackupClick();
    void edt_ChaveAcessoExit();
    void edtCaminhoBackupExit();
    // Ctrl+Shift+M: the developer mode on or off, where the workstation's setting allows it.
    void FormKeyDown();

    // The document manager's client of the company, its password read now; raises the missing
    // password's message.
    edocs::GerenciadorDocumentos IdHTTP1() const;

    QAction* Importar1;
    db::Query* Q_ParametrosEDoc;

    core::Chave codEmpresa;
    QString ServerURL;
    QString delimitador;
    QString CNPJDestinatario;
    // The last folder search: the file found, its text, its folder and the backup folder.
    QString ArquivoEncontrado;
    QByteArray sXML;
    QString CaminhoChaveAcesso, CaminhoChaveAcessoBackup;
    bool vAtivaModoDesenvolvedor = false;

    // The document manager's limit for one fetch.
    std::chrono::milliseconds tempoLimite{30000};
    // The folder chooser (title, starting folder): a test replaces it; empty text when cancelled.
    std::function<QString(const QString& titulo, const QString& inicio)> escolhePasta;

protected:
    void FormShow() override;
    // F3 in the key and folder edits runs the chooser beside them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nfe() const;
    bool pasta() const;
    void mostraControlesPasta(bool pasta);
    void carregaCaminhos();
    void VerificaRetorno(const QString& retorno);
    void importaNFe(const QString& chave);
    bool importaCTe();
    void verificaNFe(const QString& chave);
    QByteArray leArquivo(const QString& nome) const;
    bool procuraNaPasta();
    std::unique_ptr<ImportadorDocumentoRecebido> criaImportador(int geracao);

    edocs::ParametrosManager m_manager; // without its password
    QString m_chave;                    // the NF-e key being imported
    bool m_permiteModoDesenvolvedor = false;
    std::unique_ptr<ImportadorDocumentoRecebido> m_importador;
};

extern TF_Dados_XML_Novo* F_Dados_XML_Novo;

// The dialog of the company, made once with `dono` as its owner (kept in F_Dados_XML_Novo) and shown
// modally (ImportaXML): the register's entry into the fetch (PortaImportador::abreDadosXml).
void AbreDadosXml(QWidget* dono, const QVariant& codigoEmpresa);

} // namespace xelpa
