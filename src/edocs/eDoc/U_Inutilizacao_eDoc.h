#pragma once
// "Inutilização": voids a range of NF-e or NFS-e numbers of the current company at the document
// manager and records it with the protocol the manager returns; lists the ranges voided before.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/Inutilizacao.h"
#include "framework/C_Global_Form.h"

#include "ui_U_Inutilizacao_eDoc.h"

#include <QVariant>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace edocs {

class TF_Inutilizacao_eDoc : public xelpa::TF_Single_Form5, public Ui::TF_Inutilizacao_eDoc {
    Q_OBJECT
public:
    explicit TF_Inutilizacao_eDoc(QWidget* parent = nullptr);

    // 1 for NFS-e, 0 for NF-e; before the show.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    // The company the ranges belong to (the current company unless the caller says otherwise).
    QVariant codigo_empresa;

    // The ranges voided, with a protocol, of the company (NFS-e: of its NFS-e series), newest first.
    db::Query* Q_Inutilizacoes = nullptr;
    db::DataSource* DS_Inutilizacoes = nullptr;

    void B_GravaClick();
    // Checks the typed range and sends it.
    void inutiliza();
    // The request; an accepted reply is recorded.
    void enviarInutilizacao(const FaixaInutilizacao& faixa);
    void validaRetornoInutilizacao(const QString& retorno);

    QString protocolo;
    QString retornoEdoc;

protected:
    void FormShow() override;

private:
    FaixaInutilizacao faixa() const;
    void abreInutilizacoes();
    void limpa();

    int m_tipo = 0;
};

} // namespace edocs
