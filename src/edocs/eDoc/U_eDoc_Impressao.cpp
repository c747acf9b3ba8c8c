// The user's printer preference: whether the manager prints the documents and on which of the
// company's manager printers; loaded when the console is shown and saved when it closes.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "platform/db/Query.h"

namespace edocs {

using namespace interno;

void TF_eDoc::carregarPreferenciasImpressao() {
    ComboBoxImpressoras->clear();
    m_preferencia = CarregaPreferenciaImpressao();
    m_preferenciaCarregada = true;
    CheckUtilizaImpressaoEdoc->setChecked(m_preferencia.utilizaEdoc);
    if (m_preferencia.utilizaEdoc)
        CheckUtilizaImpressaoEdocClick();
    else
        ComboBoxImpressoras->setVisible(false);
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick() {
    if (CheckUtilizaImpressaoEdoc->isChecked()) {
        ComboBoxImpressoras->setVisible(true);
        m_preferencia.utilizaEdoc = true;
        if (!Q_Parametros->Active())
            abreParametros();
        carregarImpressorasEdoc(Q_Parametros->IsEmpty() ? QString()
                                                        : texto(*Q_Parametros, "IMPRESSORAS_EDOC"),
                                m_preferencia.impressora);
    } else {
        ComboBoxImpressoras->clear();
        ComboBoxImpressoras->setVisible(false);
        m_preferencia.utilizaEdoc = false;
    }
}

void TF_eDoc::carregarImpressorasEdoc(const QString& lista, const QString& salva) {
    const QStringList impressoras = PartesDaLista(lista);
    ComboBoxImpressoras->clear();
    ComboBoxImpressoras->addItems(impressoras);
    ComboBoxImpressoras->setCurrentIndex(PosicaoDaImpressora(impressoras, salva));
}

void TF_eDoc::ComboBoxImpressorasCloseUp() {
    m_preferencia.impressora = ComboBoxImpressoras->currentText();
}

void TF_eDoc::salvarPreferenciasImpressao() {
    // A user who is no employee has no entity to keep a preference by.
    if (!m_preferenciaCarregada || m_preferencia.idEntidade.isNull())
        return;
    m_preferenciaCarregada = false;
    if (CheckUtilizaImpressaoEdoc->isChecked()) {
        m_preferencia.utilizaEdoc = true;
        if (!ComboBoxImpressoras->currentText().isEmpty())
            m_preferencia.impressora = ComboBoxImpressoras->currentText();
    } else {
        m_preferencia.utilizaEdoc = false;
        m_preferencia.impressora.clear();
    }
    SalvaPreferenciaImpressao(m_preferencia);
}

} // namespace edocs
