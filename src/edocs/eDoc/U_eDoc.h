#pragma once
// The electronic-document console "Gerenciador e-Doc": one modal form with a page per document
// kind, an action panel, the manager's status box and a coloured progress log. This unit holds
// the form's creation state, its NF-e entry operations (an own NF-e, or an imported inbound invoice
// opened from the register), the button visibility of each, the log box and the selection buttons.
// The send, consult, resolve and cancel roads are added by their own units.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "framework/C_Global_Form.h"
#include "ui_U_eDoc.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class DataSet;
class DataSource;
class Query;
} // namespace db

namespace edocs {

// One NF-e as the console leaves it.
struct TNFe {
    int id_nota = 0;
    QStringList NFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

struct TFormaEmissao {
    qint16 codigo = 1;
    QString descricao;
    QString MotivoContingencia;
};

struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0;
};

enum class TTipoConexao { tcBDE, tcDBE };
enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// The origin the register sets before opening the console on one of its invoices.
inline const QString kOrigemNotaEntrada = QStringLiteral("Ex_F_Nota_Entrada_Novo");

// The colours of the progress log: progress, success, failure.
inline const QColor kCorProgresso = Qt::black;
inline const QColor kCorSucesso = QColor(0x00, 0x80, 0x00);
inline const QColor kCorFalha = Qt::red;

// How a selection button changes a row's SEL.
enum class Marcacao { Marca, Desmarca, Inverte };

// Sets SEL of every row of `lista` (1, 0 or its opposite), posting each change; the current row
// is kept. Rows whose SEL is Null count as unticked.
void MarcaLista(db::DataSet& lista, Marcacao modo);

class TF_eDoc : public xelpa::TF_Single_Form5, public Ui::TF_eDoc {
    Q_OBJECT
public:
    explicit TF_eDoc(QWidget* parent = nullptr);

    db::Query* Q_NFe = nullptr;
    db::DataSource* DS_NFe = nullptr;
    db::Query* Q_NotasDestinadas = nullptr;
    db::Query* Q_ParametrosVendas = nullptr;

    // Origin set by the caller before an entry operation.
    QString vIdentificador;
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    bool vPermiteContigenciaFSDA = false;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oeGerenciadoreDOC;
    TTipoConexao FtipoConexao = TTipoConexao::tcBDE;

    // The manager's connection (address, delimiter) of the company in view.
    GerenciadorDocumentos manager;

    // Opens the console modally on one NF-e (or, from the register, on its imported inbound
    // invoice) and returns it as it is when the console closes.
    TNFe gerenciarNFe(int id_nota_fiscal);
    // The screen of gerenciarNFe without the modal show: true when there is something to show.
    // `mostra` is called in its place (the tests look at the screen there).
    bool preparaNFe(int id_nota_fiscal);

    // Appends one line to the progress log, bold unless black; an empty text is a blank line.
    void exibirLog(const QString& texto, const QColor& cor);

    // The dataset of the document in view, or null.
    db::DataSet* documentoAtual() const;
    // The DFe case: an imported inbound invoice opened from the register.
    bool ehDFe() const { return m_dfe; }

    // The page lists the selection buttons act on, in the order they are looked at; a page
    // registers its list when it is built.
    void RegistraListaSelecao(QWidget* pagina, db::DataSet* lista);

    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void CopiarChaveAcesso1Click();

protected:
    void FormShow() override;

private:
    void abreNFe(int id_nota_fiscal);
    void preparaDFe();
    void preparaNFePropria();
    bool utilizaNFe() const;
    void configuraManager();
    void marcaPagina(Marcacao modo);
    TNFe nfeAtual() const;

    bool m_dfe = false;
    std::vector<std::pair<QWidget*, db::DataSet*>> m_listasSelecao;
};

} // namespace edocs
