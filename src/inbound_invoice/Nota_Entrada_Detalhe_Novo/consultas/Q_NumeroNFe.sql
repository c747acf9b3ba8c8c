SELECT xelpa_mat.gerar_numero_nfe(:CODIGO_EMPRESA, :TIPO_NOTA) NUMERO_NOTA

