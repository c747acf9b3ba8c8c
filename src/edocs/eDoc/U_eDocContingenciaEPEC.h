#pragma once
// "Documentos em Contingência EPEC não Autorizados": the NF-e issued in EPEC still in processing or
// rejected, of the companies the user may see, with those processed in this dialog (IN-list key 2)
// kept in the list. The ticked ones are transmitted through the console's resolve, or first
// regenerated from their source documents and then transmitted ("Resolver"), with a count of the
// documents passed. Opened modally by the console's EPEC alert strip.

#include "ui_U_eDocContingenciaEPEC.h"

#include <QColor>
#include <QDialog>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace edocs {

class TF_eDoc;

class TF_eDocContingenciaEPEC : public QDialog, public Ui::TF_eDocContingenciaEPEC {
    Q_OBJECT
public:
    // Works on the console `console`; IN-list key 2 is emptied.
    explicit TF_eDocContingenciaEPEC(TF_eDoc& console, QWidget* parent = nullptr);
    ~TF_eDocContingenciaEPEC() override;

    // The listed NF-e; the ticks (SEL) stay in its cache.
    db::Query* Q_Nota = nullptr;
    db::DataSource* DS_Nota = nullptr;
    // A transmission is running; the documents passed so far.
    bool vEnviandoSefaz = false;
    int qtdEnvio = 0;

    void FormShow();
    void B_GravaClick();
    void b_ResolverClick();
    void b_localizaClick();
    void B_SairClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void btnExportaRomaneioExcelClick();
    void Q_NotaAfterOpen();
    void Q_NotaAfterScroll();

    // Transmits the ticked rows (regenerating each first when `regerar`) through the console's
    // resolve; the unticked ones are left alone.
    void processarSelecionadas(bool regerar);
    // Rebuilds one NF-e's rows from its source document, in one unit of work.
    void regerarNFe(core::Chave id_nota_fiscal);
    // 0 unticks, 1 ticks, 2 inverts every row.
    void marcarSelecao(int modo);
    void habilitaAcoesEPEC(bool habilitar);
    void exibirProgresso(const QString& texto, const QColor& cor);
    void copiarProgressoConsole();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostraContador();

    TF_eDoc& m_console;
    // The ticked documents of the transmission running.
    int m_enviando = 0;
};

// Set while the dialog exists.
extern TF_eDocContingenciaEPEC* F_eDocContingenciaEPEC;

} // namespace edocs
