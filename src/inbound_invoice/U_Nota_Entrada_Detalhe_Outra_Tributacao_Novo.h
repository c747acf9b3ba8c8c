#pragma once
// The dialog of an other tax or withholding of the invoice (taxation kind 1, outside the tax book's
// ICMS/IPI/PIS/COFINS/ISS). A detail editor over the invoice editor's Q_Outra_Tributacao.

#include "framework/C_DetailGrid2.h"
#include "platform/core/Decimal.h"
#include "ui_U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"

#include <QVariant>

namespace db {
class DataSource;
}

namespace xelpa {

class EditorNotaEntrada;

inline const QString kRetencaoNaoPermitida =
    QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro "
                   "de Tipo Imposto!");

// The condition on XELPA_FIS.TIPO_IMPOSTO TI of an entry tax of the country :PAIS allowed for the
// invoice's category :CATEGORIA.
inline const QString kTipoImpostoDeEntrada = QStringLiteral(R"(TI.ENTRADA = 1
   AND EXISTS (SELECT 1 FROM XELPA_FIS.PAIS_TIPO_IMPOSTO PT JOIN XELPA_FIS.PAIS P ON P.ID_PAIS = PT.ID_PAIS
                WHERE PT.CODIGO_TIPO_IMPOSTO = TI.CODIGO_TIPO_IMPOSTO AND P.CODIGO_PAIS = :PAIS)
   AND (NVL(TI.PERMITIR_TODAS_CATEGORIAS, 1) = 1
        OR EXISTS (SELECT 1 FROM XELPA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C
                    WHERE C.CODIGO_TIPO_IMPOSTO = TI.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)))");

class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo
    : public TF_DetailGrid2,
      public Ui::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(EditorNotaEntrada& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: DBEdit4 tax type, DBEdit5 withholding
    // code, DBEdit1 base, DBEdit2 rate, DBEdit3 value.

    db::DataSource* DS_Outra_Tributacao = nullptr;
    core::Decimal baseCalculo_Old, baseCalculo_New, aliquota_Old, aliquota_New;

    void DBEdit4Exit();
    void b_impostoClick();
    void b_CodigoRetencaoClick();
    void DBEdit5Exit();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void chkLiberadoImpostoClick();

    bool PanelCodigoRetencaoVisivel() const;
    // The id of the withholding code when the tax type allows it, else Null.
    static QVariant RetencaoPermitida(const QVariant& tipoImposto, const QVariant& codigoRetencao);
    void FocaImposto();
    void FocaBase();

protected:
    void FormShow() override;

private:
    // The base and rate exits: a changed value unlocks nothing and recomputes the tax.
    void valorMudou(core::Decimal& antigo, core::Decimal& novo, const char* campo);
    void pinta(QWidget* w, bool editavel, const QColor& cor);
    bool notaDeFrete() const;

    EditorNotaEntrada& m_editor;
};

} // namespace xelpa
