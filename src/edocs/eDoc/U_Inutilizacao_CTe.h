#pragma once
// "Inutilização CTe": voids a range of CT-e numbers of one issuing transport entity of a company at
// the document manager and records it with the protocol; lists the issuer's ranges voided before.
// An issuer is an entity with a transporter row that issues transport documents; the company's own
// issuer is the one with the company's tax id.

#include "edocs/manager/Inutilizacao.h"
#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"

#include "ui_U_Inutilizacao_CTe.h"

#include <QVariant>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace edocs {

class TF_Inutilizacao_CTe : public xelpa::TF_Single_Form5, public Ui::TF_Inutilizacao_CTe {
    Q_OBJECT
public:
    explicit TF_Inutilizacao_CTe(QWidget* parent = nullptr);

    db::Query* Q_Inutilizacoes = nullptr;
    db::DataSource* DS_Inutilizacoes = nullptr;
    // The issuer of the range (XELPA_VEN.ENTIDADE.ID_ENTIDADE), Null when none is chosen.
    QVariant id_entidade_emit;
    // The company's own issuer, none when it has none.
    core::Chave emitenteDefault;

    // The company chosen in the list.
    QVariant empresaEscolhida() const;
    void setarEmitenteDefault();
    void edtEmitenteExit();
    // The issuer search (the button, or F3 in the issuer edit).
    void sbEmitenteClick();
    void DBLookupComboBox1CloseUp();
    void atualizaGrid();

    void B_GravaClick();
    void inutiliza();
    void enviarInutilizacao(const FaixaInutilizacao& faixa);
    void validaRetornoInutilizacao(const QString& retorno);

    QString protocolo;
    QString retornoEdoc;

protected:
    void FormShow() override;

private:
    FaixaInutilizacao faixa() const;
    void carregaEmpresas();
};

} // namespace edocs
