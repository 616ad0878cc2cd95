<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>tarn::AskSourceSeries</name>
    <message>
        <source>有考证期但没有系列值</source>
        <translation>a survey period is given but no values</translation>
    </message>
    <message>
        <source>第一组的考证期至少为2年</source>
        <translation>the survey period of the first group must be at least 2 years</translation>
    </message>
    <message>
        <source>考证期至少为1年</source>
        <translation>the survey period must be at least 1 year</translation>
    </message>
    <message>
        <source>考证系列点子数目至少为1</source>
        <translation>the number of surveyed floods must be at least 1</translation>
    </message>
    <message>
        <source>考证系列点子数目大于考证期年数</source>
        <translation>more surveyed floods than years in the survey period</translation>
    </message>
    <message>
        <source>考证期（%1年）不短于上一组的考证期，各组考证期应自第一组起逐组缩短</source>
        <translation>the survey period (%1 years) is not shorter than the period of the group above: the periods must shrink from the first group to the last</translation>
    </message>
    <message>
        <source>门槛值不是有限的数值</source>
        <translation>the threshold is not a finite number</translation>
    </message>
    <message>
        <source>门槛值高于本组的考证洪水，门槛值不应高于本组最小的值</source>
        <translation>the threshold lies above a surveyed flood of its group: it can be no higher than the group&apos;s smallest value</translation>
    </message>
    <message>
        <source>第%1行的系列值高于本组门槛值却不在本组中，考证期内只有本组洪水超过门槛值</source>
        <translation>the value in row %1 lies above the group&apos;s threshold but is not in the group: in the survey period only the group&apos;s floods exceeded the threshold</translation>
    </message>
    <message>
        <source>考证期（%1年）短于它所包含的实测系列，考证期应包括本组及以下各组的全部%2个值</source>
        <translation>the survey period (%1 years) is shorter than the observed record it contains; it must cover all %2 values of this group and the groups below</translation>
    </message>
    <message>
        <source>各组考证系列点子数目之和大于系列值的个数</source>
        <translation>the surveyed floods of all groups together outnumber the values of the series</translation>
    </message>
    <message>
        <source>考证系列占用了全部%1个系列值，没有剩下一般系列值，无法计算统计参数</source>
        <translation>the surveyed floods take all %1 values of the series and leave no systematic record; the statistics cannot be computed</translation>
    </message>
    <message>
        <source>统一样本法</source>
        <translation>Unified sample</translation>
    </message>
    <message>
        <source>独立样本法</source>
        <translation>Independent samples</translation>
    </message>
    <message>
        <source>Hirsch-Stedinger法</source>
        <translation>Hirsch–Stedinger</translation>
    </message>
    <message>
        <source>考证期最长为%1年</source>
        <translation>the survey period may be at most %1 years</translation>
    </message>
</context>
<context>
    <name>tarn::ChartExport</name>
    <message>
        <source>水文频率分析曲线图</source>
        <translation>Hydrological frequency curve</translation>
    </message>
    <message>
        <source>位图 (*.bmp);;PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;PDF 矢量文档 (*.pdf);;SVG 矢量图 (*.svg)</source>
        <translation>Bitmap (*.bmp);;PNG image (*.png);;JPEG image (*.jpg *.jpeg);;PDF vector document (*.pdf);;SVG vector graphics (*.svg)</translation>
    </message>
    <message>
        <source>没有可保存的图表</source>
        <translation>There is no chart to save</translation>
    </message>
    <message>
        <source>图表没有可见的大小</source>
        <translation>The chart has no visible size</translation>
    </message>
    <message>
        <source>不支持的图片类型: .%1</source>
        <translation>Unsupported picture type: .%1</translation>
    </message>
    <message>
        <source>无法生成图片</source>
        <translation>The picture could not be made</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>显示链接文字</source>
        <translation>Show link text</translation>
    </message>
    <message>
        <source>保存为图片</source>
        <translation>Save as Picture</translation>
    </message>
    <message>
        <source>图片未能保存到 %1
%2</source>
        <translation>The picture could not be saved to %1
%2</translation>
    </message>
</context>
<context>
    <name>tarn::CoreText</name>
    <message>
        <source>正态分布</source>
        <translation>Normal distribution</translation>
    </message>
    <message>
        <source>对数正态分布</source>
        <translation>Log-normal distribution</translation>
    </message>
    <message>
        <source>P-Ⅲ型分布</source>
        <translation>P-III distribution</translation>
    </message>
    <message>
        <source>对数P-Ⅲ型分布</source>
        <translation>Log-P-III distribution</translation>
    </message>
    <message>
        <source>耿贝尔型分布(极值-Ⅰ型)</source>
        <translation>Gumbel (EV-I) distribution</translation>
    </message>
    <message>
        <source>广义极值分布(GEV)</source>
        <translation>Generalised extreme value (GEV)</translation>
    </message>
    <message>
        <source>广义逻辑分布(GLO)</source>
        <translation>Generalised logistic (GLO)</translation>
    </message>
    <message>
        <source>三参数对数正态分布</source>
        <translation>Three-parameter log-normal (LN3)</translation>
    </message>
    <message>
        <source>年份</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>系列*</source>
        <translation>Value*</translation>
    </message>
    <message>
        <source>考证期(年)</source>
        <translation>Survey period (years)</translation>
    </message>
    <message>
        <source>考证系列点子数目</source>
        <translation>Surveyed floods</translation>
    </message>
    <message>
        <source>门槛值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>水文频率分析曲线图</source>
        <translation>Hydrological frequency curve</translation>
    </message>
    <message>
        <source>无法打开文件&quot;%1&quot;，可能文件已损坏或者文件版本不兼容。</source>
        <translation>Cannot open the file &quot;%1&quot;: it may be damaged or of an incompatible version.</translation>
    </message>
    <message>
        <source>水文频率分析成果文件(*.hfrq)</source>
        <translation>Hydrological frequency results (*.hfrq)</translation>
    </message>
</context>
<context>
    <name>tarn::CurveLegend</name>
    <message>
        <source>正态</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>对数正态</source>
        <translation>Log-normal</translation>
    </message>
    <message>
        <source>P-Ⅲ</source>
        <translation>P-III</translation>
    </message>
    <message>
        <source>对数P-Ⅲ</source>
        <translation>Log-P-III</translation>
    </message>
    <message>
        <source>耿贝尔</source>
        <translation>Gumbel</translation>
    </message>
</context>
<context>
    <name>tarn::CurveReport</name>
    <message>
        <source>%1 % 置信区间（解析法）</source>
        <translation>%1 % confidence band (analytic)</translation>
    </message>
    <message>
        <source>%1 % 置信区间（自助法）</source>
        <translation>%1 % confidence band (bootstrap)</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper</translation>
    </message>
    <message>
        <source>无法创建临时文件</source>
        <translation>Cannot create a temporary file</translation>
    </message>
    <message>
        <source>无法创建工作簿</source>
        <translation>Cannot create the workbook</translation>
    </message>
    <message>
        <source>频率曲线</source>
        <translation>Frequency Curve</translation>
    </message>
    <message>
        <source>Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)</source>
        <translation>Excel workbook (*.xlsx);;CSV file (*.csv)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>不支持的报表文件类型: .%1</source>
        <translation>Unsupported report file type: .%1</translation>
    </message>
    <message>
        <source>序列审查</source>
        <translation>Series review</translation>
    </message>
</context>
<context>
    <name>tarn::InterfaceLanguage</name>
    <message>
        <source>无法保存界面语言的选择。</source>
        <translation>The choice of the interface language could not be saved.</translation>
    </message>
    <message>
        <source>界面语言将在重新启动程序后改为%1。</source>
        <translation>The interface language changes to %1 when the program is started again.</translation>
    </message>
</context>
<context>
    <name>tarn::MainFormDataTab</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>流量</source>
        <translation>Discharge</translation>
    </message>
    <message>
        <source>频率(%)</source>
        <translation>Exceedance probability (%)</translation>
    </message>
</context>
<context>
    <name>tarn::MainFormOptimise</name>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>tarn::ProductInfo</name>
    <message>
        <source>Copyright © 2026 Tarn 水文频率分析开发组</source>
        <translation>Copyright © 2026 the Tarn hydrological frequency analysis team</translation>
    </message>
    <message>
        <source>设计与开发: Tarn 水文频率分析开发组</source>
        <translation>Design and development: the Tarn hydrological frequency analysis team</translation>
    </message>
    <message>
        <source>感谢所有提供实测洪水资料与反馈意见的工程师</source>
        <translation>With thanks to every engineer who contributed observed flood records and comments</translation>
    </message>
</context>
<context>
    <name>tarn::Prompter</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>不保存(&amp;D)</source>
        <translation>&amp;Don&apos;t Save</translation>
    </message>
    <message>
        <source>Tarn 水文频率分析</source>
        <translation>Tarn Hydrological Frequency Analysis</translation>
    </message>
</context>
<context>
    <name>tarn::SeriesSample</name>
    <message>
        <source>优化适线</source>
        <translation>Optimised curve fitting</translation>
    </message>
    <message>
        <source>矩法</source>
        <translation>Method of moments</translation>
    </message>
    <message>
        <source>线性矩法</source>
        <translation>L-moments</translation>
    </message>
    <message>
        <source>极大似然法</source>
        <translation>Maximum likelihood</translation>
    </message>
    <message>
        <source>权函数法</source>
        <translation>Weight function</translation>
    </message>
    <message>
        <source>期望矩法</source>
        <translation>Expected moments</translation>
    </message>
</context>
<context>
    <name>tarn::Startup</name>
    <message>
        <source>缺少必要的运行文件&quot;%1&quot;。
请到开发网站下载最新版本的程序文件。</source>
        <translation>A file the program needs is missing: &quot;%1&quot;.
Please download the latest version of the program from the developers&apos; web site.</translation>
    </message>
    <message>
        <source>必要的运行文件已损坏：&quot;%1&quot;。
请到开发网站下载最新版本的程序文件。</source>
        <translation>A file the program needs is damaged: &quot;%1&quot;.
Please download the latest version of the program from the developers&apos; web site.</translation>
    </message>
    <message>
        <source>无法创建用户设置文件&quot;%1&quot;：%2</source>
        <translation>Cannot create the user settings file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>必要的运行文件已损坏：&quot;%1&quot;。
删除该文件后重新启动程序，将从默认设置重新创建。</source>
        <translation>A file the program needs is damaged: &quot;%1&quot;.
Delete the file and start the program again; it will be made afresh from the default settings.</translation>
    </message>
    <message>
        <source>无法保存设置文件&quot;%1&quot;：%2</source>
        <translation>Cannot save the settings file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>tarn::TAboutForm</name>
    <message>
        <source>版本: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>使用手册</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>tarn::TBandPanel</name>
    <message>
        <source>置信区间</source>
        <translation>Confidence band</translation>
    </message>
    <message>
        <source>在曲线两侧画出设计值的置信区间（虚线）</source>
        <translation>Draw the confidence band of the design values on both sides of the curve (dashed lines)</translation>
    </message>
    <message>
        <source>用自助法重新计算置信区间</source>
        <translation>Recompute the confidence band by bootstrap</translation>
    </message>
    <message>
        <source>解析法</source>
        <translation>Analytic</translation>
    </message>
    <message>
        <source>自助法</source>
        <translation>Bootstrap</translation>
    </message>
    <message>
        <source>解析法：矩法估计的标准误差公式；自助法：按“方法”框的方法重新估计抽样系列</source>
        <translation>Analytic: the standard-error formulas of the moment estimates; bootstrap: resampled series estimated again by the method in the &quot;Method&quot; box</translation>
    </message>
    <message>
        <source>置信水平</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>计算方法</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>抽样次数</source>
        <translation>Replicates</translation>
    </message>
    <message>
        <source>重新计算</source>
        <translation>Recompute</translation>
    </message>
</context>
<context>
    <name>tarn::TColorBox</name>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>灰色</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>其他颜色(&amp;M)...</source>
        <translation>&amp;More colours...</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>tarn::TFitSettingsPanel</name>
    <message>
        <source>待优化参数范围</source>
        <translation>Ranges of the parameters to optimise</translation>
    </message>
    <message>
        <source>目标优化准则</source>
        <translation>Objective criterion</translation>
    </message>
    <message>
        <source>离差绝对值和最小准则(&amp;1)</source>
        <translation>Least absolute deviations (&amp;1)</translation>
    </message>
    <message>
        <source>离差绝对值和最小准则ABS
又称最小一乘法</source>
        <translation>Least sum of absolute deviations, ABS
also called least absolute deviations</translation>
    </message>
    <message>
        <source>离差平方和最小准则(&amp;2)</source>
        <translation>Least squares (&amp;2)</translation>
    </message>
    <message>
        <source>离差平方和最小准则OLS
又称最小二乘法</source>
        <translation>Least sum of squared deviations, OLS
also called ordinary least squares</translation>
    </message>
    <message>
        <source>相对离差平方和最小准则(&amp;3)</source>
        <translation>Least squared relative deviations (&amp;3)</translation>
    </message>
    <message>
        <source>相对离差平方和最小准则WLS</source>
        <translation>Least sum of squared relative deviations, WLS</translation>
    </message>
    <message>
        <source>智能算法参数</source>
        <translation>Optimiser settings</translation>
    </message>
    <message>
        <source>采用算法</source>
        <translation>Algorithm</translation>
    </message>
    <message>
        <source>进化代数</source>
        <translation>Generations</translation>
    </message>
    <message>
        <source>群体规模</source>
        <translation>Population size</translation>
    </message>
    <message>
        <source>精英数目</source>
        <translation>Elite count</translation>
    </message>
    <message>
        <source>方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>曲线参数的求法：优化适线（按下方的范围、准则和算法），或矩法（样本偏态系数）、线性矩法、极大似然法、权函数法（负的偏态系数取 2Cv）的估计值</source>
        <translation>How the curve parameters are found: optimised curve fitting (with the ranges, criterion and algorithm below), or the estimates of the method of moments (sample skewness), L-moments, maximum likelihood or the weight function (2Cv in place of a negative skewness)</translation>
    </message>
</context>
<context>
    <name>tarn::TGrowthChart</name>
    <message>
        <source>区域增长曲线</source>
        <translation>Regional growth curve</translation>
    </message>
    <message>
        <source>频率(%)</source>
        <translation>Exceedance probability (%)</translation>
    </message>
    <message>
        <source>增长因子（指标洪水 = 1）</source>
        <translation>Growth factor (index flood = 1)</translation>
    </message>
</context>
<context>
    <name>tarn::TLandscapeChart</name>
    <message>
        <source>准则 / 最小值</source>
        <translation>criterion / least</translation>
    </message>
    <message>
        <source>自助法各次抽样的拟合</source>
        <translation>fits of the bootstrap replicates</translation>
    </message>
    <message>
        <source>当前曲线</source>
        <translation>current curve</translation>
    </message>
    <message>
        <source>网格上的最小值</source>
        <translation>least on the grid</translation>
    </message>
    <message>
        <source>搜索范围</source>
        <translation>search range</translation>
    </message>
    <message>
        <source>拟合景观：%1 准则，%2，各点取最优 Ex</source>
        <translation>Fit landscape: %1 criterion, %2, best Ex at each point</translation>
    </message>
    <message>
        <source>拟合景观：%1 准则，%2，Ex = %3</source>
        <translation>Fit landscape: %1 criterion, %2, Ex = %3</translation>
    </message>
</context>
<context>
    <name>tarn::TManualWindow</name>
    <message>
        <source>使用手册</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>找不到使用手册：%1 旁的 manual 文件夹和安装的 share/tarn/manual 里都没有 README.md。</source>
        <translation>The manual cannot be found: there is no README.md in the folder manual beside %1, nor in the installation&apos;s share/tarn/manual.</translation>
    </message>
</context>
<context>
    <name>tarn::TOptimiseController</name>
    <message>
        <source>置信区间计算进度</source>
        <translation>Confidence band progress</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>在本代结束后停止优化，保留目前最好的参数</source>
        <translation>Stop the fit after this generation and keep the best parameters so far</translation>
    </message>
    <message>
        <source>无法建立优化问题：%1</source>
        <translation>Cannot set up the fitting problem: %1</translation>
    </message>
    <message>
        <source>无法创建优化算法 %1：%2</source>
        <translation>Cannot create the optimiser %1: %2</translation>
    </message>
    <message>
        <source>优化计算失败：%1</source>
        <translation>The fit failed: %1</translation>
    </message>
    <message>
        <source>%1无法给出%2的参数：%3</source>
        <translation>%1 cannot give the parameters of the %2: %3</translation>
    </message>
    <message>
        <source>停止计算置信区间：停止后不画出置信区间</source>
        <translation>Stop the confidence band computation: a stopped run draws no band</translation>
    </message>
    <message>
        <source>%1（偏态系数的估计为负，取 Cs = 2Cv）</source>
        <translation>%1 (the skewness estimate was negative: Cs = 2Cv taken)</translation>
    </message>
</context>
<context>
    <name>tarn::TPasteTable</name>
    <message>
        <source>删除行</source>
        <translation>Delete Rows</translation>
    </message>
</context>
<context>
    <name>tarn::TPictureOptionsDialog</name>
    <message>
        <source>图片选项</source>
        <translation>Picture options</translation>
    </message>
    <message>
        <source>图片大小</source>
        <translation>Picture size</translation>
    </message>
    <message>
        <source>屏幕大小 (%1 × %2 像素)</source>
        <translation>Screen size (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>打印样式(白色背景，无渐变)</source>
        <translation>Print style (white background, no gradients)</translation>
    </message>
    <message>
        <source>显示链接文字</source>
        <translation>Show link text</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>tarn::TRatioDiagram</name>
    <message>
        <source>L-矩比图</source>
        <translation>L-moment ratio diagram</translation>
    </message>
    <message>
        <source>L-偏度 t3</source>
        <translation>L-skewness t3</translation>
    </message>
    <message>
        <source>L-峰度 t4</source>
        <translation>L-kurtosis t4</translation>
    </message>
    <message>
        <source>站点（面积与记录长度成正比）</source>
        <translation>Sites (area proportional to record length)</translation>
    </message>
    <message>
        <source>不和谐站点</source>
        <translation>Discordant sites</translation>
    </message>
    <message>
        <source>区域加权平均</source>
        <translation>Regional weighted average</translation>
    </message>
    <message>
        <source>%1：n = %2，t3 = %3，t4 = %4</source>
        <translation>%1: n = %2, t3 = %3, t4 = %4</translation>
    </message>
</context>
<context>
    <name>tarn::TSeriesReviewPanel</name>
    <message>
        <source>序列审查</source>
        <translation>Series review</translation>
    </message>
    <message>
        <source>检验</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>统计量</source>
        <translation>Statistic</translation>
    </message>
    <message>
        <source>p 值</source>
        <translation>p-value</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>年份</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>请选择一个观测系列。</source>
        <translation>Select an observed series.</translation>
    </message>
    <message>
        <source>无法审查该系列：%1</source>
        <translation>The series cannot be reviewed: %1</translation>
    </message>
    <message>
        <source>%1：%2 个值</source>
        <translation>%1: %2 values</translation>
    </message>
    <message>
        <source>，%1–%2 年</source>
        <translation>, %1–%2</translation>
    </message>
    <message>
        <source>（%1 个记录期外的历史洪水未参加审查）</source>
        <translation> (%1 historical flood(s) outside the record left out)</translation>
    </message>
    <message>
        <source>；显著性水平 %1</source>
        <translation>; significance level %1</translation>
    </message>
    <message>
        <source>Mann-Kendall 趋势检验</source>
        <translation>Mann-Kendall trend</translation>
    </message>
    <message>
        <source>Sen 斜率</source>
        <translation>Sen&apos;s slope</translation>
    </message>
    <message>
        <source>Spearman 秩相关</source>
        <translation>Spearman&apos;s rho</translation>
    </message>
    <message>
        <source>Pettitt 突变点检验</source>
        <translation>Pettitt change point</translation>
    </message>
    <message>
        <source>一阶自相关</source>
        <translation>Lag-1 autocorrelation</translation>
    </message>
    <message>
        <source>中位数游程检验</source>
        <translation>Runs about the median</translation>
    </message>
    <message>
        <source>多重 Grubbs-Beck 低值检验</source>
        <translation>Multiple Grubbs-Beck, low outliers</translation>
    </message>
    <message>
        <source>多重 Grubbs-Beck 高值检验</source>
        <translation>Multiple Grubbs-Beck, high outliers</translation>
    </message>
    <message>
        <source>Grubbs-Beck 检验（17B）</source>
        <translation>Grubbs-Beck (17B)</translation>
    </message>
    <message>
        <source>未检验：%1</source>
        <translation>Not run: %1</translation>
    </message>
    <message>
        <source>无显著趋势</source>
        <translation>No significant trend</translation>
    </message>
    <message>
        <source>显著上升趋势：序列不平稳</source>
        <translation>Significant upward trend: not stationary</translation>
    </message>
    <message>
        <source>显著下降趋势：序列不平稳</source>
        <translation>Significant downward trend: not stationary</translation>
    </message>
    <message>
        <source>每年变化 %1，整个记录期变化 %2</source>
        <translation>%1 a year, %2 over the record</translation>
    </message>
    <message>
        <source>与时间显著相关</source>
        <translation>Significantly correlated with time</translation>
    </message>
    <message>
        <source>与时间无显著相关</source>
        <translation>Not significantly correlated with time</translation>
    </message>
    <message>
        <source>%1 年起显著突变：之前均值 %2，之后均值 %3</source>
        <translation>Significant change from %1 on: mean %2 before, %3 after</translation>
    </message>
    <message>
        <source>无显著突变点</source>
        <translation>No significant change point</translation>
    </message>
    <message>
        <source>相邻年份显著相关：不独立</source>
        <translation>Successive years correlated: not independent</translation>
    </message>
    <message>
        <source>相邻年份无显著相关</source>
        <translation>No significant correlation between successive years</translation>
    </message>
    <message>
        <source>游程异常：排列不随机</source>
        <translation>Unusual runs: the order is not random</translation>
    </message>
    <message>
        <source>排列随机</source>
        <translation>The order is random</translation>
    </message>
    <message>
        <source>%1 个潜在影响低值，低于 %2</source>
        <translation>%1 potentially influential low flood(s), below %2</translation>
    </message>
    <message>
        <source>无潜在影响低值</source>
        <translation>No potentially influential low floods</translation>
    </message>
    <message>
        <source>%1 个潜在影响高值，高于 %2</source>
        <translation>%1 potentially influential high flood(s), above %2</translation>
    </message>
    <message>
        <source>无潜在影响高值</source>
        <translation>No potentially influential high floods</translation>
    </message>
    <message>
        <source>低于 %1 的 %2 个，高于 %3 的 %4 个</source>
        <translation>%2 below %1, %4 above %3</translation>
    </message>
    <message>
        <source>观测值</source>
        <translation>Observed</translation>
    </message>
    <message>
        <source>Sen 斜率线</source>
        <translation>Sen&apos;s line</translation>
    </message>
    <message>
        <source>%1 年突变</source>
        <translation>Change in %1</translation>
    </message>
    <message>
        <source>低值阈值 %1</source>
        <translation>Low-outlier threshold %1</translation>
    </message>
    <message>
        <source>Mann-Kendall 检验（预白化）</source>
        <translation>Mann-Kendall, pre-whitened</translation>
    </message>
</context>
<context>
    <name>tarn::TTARNMainForm</name>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>“%1”已修改，是否保存修改？</source>
        <translation>&quot;%1&quot; has been modified. Save the changes?</translation>
    </message>
    <message>
        <source>%1
原因：%2</source>
        <translation>%1
Reason: %2</translation>
    </message>
    <message>
        <source>无法打开文件&quot;%1&quot;：文件的版本不是本程序能读取的版本(1、2、3)，可能由更新版本的程序保存。图表未作改动。</source>
        <translation>Cannot open the file &quot;%1&quot;: its version is not one this program reads (1, 2, 3); it may have been saved by a newer version of the program. The chart is unchanged.</translation>
    </message>
    <message>
        <source>第%1项曲线“%2”（%3）：%4</source>
        <translation>Curve %1 &quot;%2&quot; (%3): %4</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;中有%2条曲线的参数无法计算，未能打开，其余内容已打开：
%3</source>
        <translation>The parameters of %2 curve(s) in the file &quot;%1&quot; cannot be computed; those curves were left out and the rest was opened:
%3</translation>
    </message>
    <message>
        <source>无法保存文件&quot;%1&quot;，原有文件未作改动。
%2</source>
        <translation>Cannot save the file &quot;%1&quot;; the existing file is unchanged.
%2</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存为图片</source>
        <translation>Save as Picture</translation>
    </message>
    <message>
        <source>报表</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>报表未能保存到 %1
%2</source>
        <translation>The report could not be saved to %1
%2</translation>
    </message>
    <message>
        <source>添加原始系列数据</source>
        <translation>Add Observed Series</translation>
    </message>
    <message>
        <source>从原始系列添加曲线</source>
        <translation>Curve from Observed Series</translation>
    </message>
    <message>
        <source>“%1”少于两个值、均值为0或各值相同，无法计算统计参数，未添加曲线。</source>
        <translation>&quot;%1&quot; has fewer than two values, a mean of 0 or all values equal: its statistics cannot be computed and no curve was added.</translation>
    </message>
    <message>
        <source>图中有多个或没有原始系列：请先选择一个原始系列，或与原始系列关联的频率曲线。</source>
        <translation>The chart has several observed series or none: select an observed series, or a frequency curve linked to one, first.</translation>
    </message>
    <message>
        <source>已添加%1的曲线（%2）：%3</source>
        <translation>Added a curve for %1 (%2): %3</translation>
    </message>
    <message>
        <source>是否删除当前选择系列?</source>
        <translation>Delete the selected series?</translation>
    </message>
    <message>
        <source>是否隐藏当前选择系列?</source>
        <translation>Hide the selected series?</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>置信区间</source>
        <translation>Confidence band</translation>
    </message>
    <message>
        <source>优化进度</source>
        <translation>Optimisation progress</translation>
    </message>
    <message>
        <source>%1 % 置信区间，解析法 (n = %2)</source>
        <translation>%1 % confidence band, analytic (n = %2)</translation>
    </message>
    <message>
        <source>%1 % 置信区间，自助法 (%2 次抽样，%3 次失败)</source>
        <translation>%1 % confidence band, bootstrap (%2 resamples, %3 failed)</translation>
    </message>
    <message>
        <source>置信区间需要曲线所属的实测系列：这条曲线没有关联系列</source>
        <translation>A confidence band needs the observed series of the curve: this curve is linked to none</translation>
    </message>
    <message>
        <source>置信区间的计算已停止，未画出置信区间</source>
        <translation>The confidence band computation was stopped; no band is drawn</translation>
    </message>
    <message>
        <source>%1自助法置信区间：%2 次抽样，%3 次估计失败</source>
        <translation>%1 bootstrap confidence band: %2 resamples, %3 failed estimates</translation>
    </message>
    <message>
        <source>无法计算置信区间：%1</source>
        <translation>Cannot compute the confidence band: %1</translation>
    </message>
    <message>
        <source>修改置信区间</source>
        <translation>Change confidence band</translation>
    </message>
    <message>
        <source>
标准误差: %1 (%2 %)</source>
        <translation>
Standard error: %1 (%2 %)</translation>
    </message>
    <message>
        <source>曲线已改变：点击“重新计算”再用自助法计算置信区间</source>
        <translation>The curve has changed: click &quot;Recompute&quot; to compute the bootstrap band again</translation>
    </message>
    <message>
        <source>曲线已改变：正在后台重新计算自助法置信区间…</source>
        <translation>The curve has changed: computing the bootstrap band again in the background…</translation>
    </message>
    <message>
        <source>频率(%):%1</source>
        <translation>Exceedance probability (%): %1</translation>
    </message>
    <message>
        <source>频率曲线多值批量互查</source>
        <translation>Batch Lookup on the Frequency Curve</translation>
    </message>
    <message>
        <source>设计值成果</source>
        <translation>Design Values</translation>
    </message>
    <message>
        <source>T(年)</source>
        <translation>T (years)</translation>
    </message>
    <message>
        <source>设计值</source>
        <translation>Design value</translation>
    </message>
    <message>
        <source>复制全部</source>
        <translation>Copy All</translation>
    </message>
    <message>
        <source>优化已停止</source>
        <translation>Fit stopped</translation>
    </message>
    <message>
        <source>优化完成</source>
        <translation>Fit finished</translation>
    </message>
    <message>
        <source>%1：目标函数 %2，计算 %3 次，用时 %4 秒。%5</source>
        <translation>%1: objective %2, %3 evaluations, %4 s. %5</translation>
    </message>
    <message>
        <source>%1估计完成：%2。%3</source>
        <translation>%1 estimate done: %2. %3</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>P = %1%   T = %2年</source>
        <translation>P = %1%   T = %2 years</translation>
    </message>
    <message>
        <source>   设计值 = %1</source>
        <translation>   Design value = %1</translation>
    </message>
    <message>
        <source>   最近点 %1: %2 (P = %3%)</source>
        <translation>   Nearest point %1: %2 (P = %3%)</translation>
    </message>
    <message>
        <source>主菜单</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>系列</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>添加 原始系列(&amp;A)</source>
        <translation>&amp;Add Observed Series</translation>
    </message>
    <message>
        <source>添加原始系列</source>
        <translation>Add an observed series</translation>
    </message>
    <message>
        <source>线型</source>
        <translation>Curve type</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>从参数添加频率曲线</source>
        <translation>Curve from Parameters</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>删除当前选择系列</source>
        <translation>Delete the selected series</translation>
    </message>
    <message>
        <source>显示/隐藏</source>
        <translation>Show/Hide</translation>
    </message>
    <message>
        <source>比较曲线</source>
        <translation>Compare Curves</translation>
    </message>
    <message>
        <source>所选系列的各种线型、各种方法的曲线及拟合优度</source>
        <translation>Curves of every type by every method for the selected series, with their goodness of fit</translation>
    </message>
    <message>
        <source>撤销(&amp;Z)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做(&amp;Y)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>成果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>新建(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>另存为(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>打印(&amp;P)</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>报表(&amp;R)</source>
        <translation>&amp;Report</translation>
    </message>
    <message>
        <source>报表(R)</source>
        <translation>Report (R)</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>有新版本(&amp;U)</source>
        <translation>New &amp;Version</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>帮助主题(&amp;I)</source>
        <translation>Help &amp;Topics</translation>
    </message>
    <message>
        <source>访问开发网站(&amp;W)</source>
        <translation>Visit the &amp;Web Site</translation>
    </message>
    <message>
        <source>发送邮件(&amp;M)</source>
        <translation>Send &amp;Mail</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>频率曲线</source>
        <translation>Frequency Curve</translation>
    </message>
    <message>
        <source>曲线参数</source>
        <translation>Curve Parameters</translation>
    </message>
    <message>
        <source>修改曲线参数</source>
        <translation>Change curve parameters</translation>
    </message>
    <message>
        <source>互查(&amp;S)</source>
        <translation>Loo&amp;kup</translation>
    </message>
    <message>
        <source>互查</source>
        <translation>Lookup</translation>
    </message>
    <message>
        <source>-&gt;重现期</source>
        <translation>-&gt; Return period</translation>
    </message>
    <message>
        <source>重现期</source>
        <translation>Return period</translation>
    </message>
    <message>
        <source>-&gt;设计值</source>
        <translation>-&gt; Design value</translation>
    </message>
    <message>
        <source>多值批量互查</source>
        <translation>Batch Lookup</translation>
    </message>
    <message>
        <source>智能优化</source>
        <translation>Optimisation</translation>
    </message>
    <message>
        <source>开始优化(&amp;G)</source>
        <translation>Start &amp;Fitting</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>隐藏(&amp;H)</source>
        <translation>&amp;Hide</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>修改颜色</source>
        <translation>Change colour</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>流量(m³/s)</source>
        <translation>Discharge (m³/s)</translation>
    </message>
    <message>
        <source>雨量(mm)</source>
        <translation>Rainfall (mm)</translation>
    </message>
    <message>
        <source>洪量(m³)</source>
        <translation>Flood volume (m³)</translation>
    </message>
    <message>
        <source>洪量(万m³)</source>
        <translation>Flood volume (10⁴ m³)</translation>
    </message>
    <message>
        <source>频率(%)</source>
        <translation>Exceedance probability (%)</translation>
    </message>
    <message>
        <source>站原始数据系列</source>
        <translation>Observed series of the station</translation>
    </message>
    <message>
        <source>水文频率分析曲线图</source>
        <translation>Hydrological frequency curve</translation>
    </message>
    <message>
        <source>修改标题</source>
        <translation>Change title</translation>
    </message>
    <message>
        <source>频率分析曲线图</source>
        <translation>Frequency Chart</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>批量互查</source>
        <translation>Batch Lookup</translation>
    </message>
    <message>
        <source>版本: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>&lt;&lt;--前一条提示</source>
        <translation>&lt;&lt;-- Previous tip</translation>
    </message>
    <message>
        <source>--&gt;&gt;后一条提示</source>
        <translation>--&gt;&gt; Next tip</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>撤销：%1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>重做：%1</source>
        <translation>Redo: %1</translation>
    </message>
    <message>
        <source>图表系列</source>
        <translation>Chart Series</translation>
    </message>
    <message>
        <source>参数未被采用：%1</source>
        <translation>Parameters not taken: %1</translation>
    </message>
    <message>
        <source>操作未能完成：%1</source>
        <translation>The operation could not be completed: %1</translation>
    </message>
    <message>
        <source>“%1”未能完成：%2</source>
        <translation>&quot;%1&quot; could not be completed: %2</translation>
    </message>
    <message>
        <source>审查</source>
        <translation>Review</translation>
    </message>
    <message>
        <source>序列审查</source>
        <translation>Series Review</translation>
    </message>
    <message>
        <source>检验所选观测系列的趋势、突变、独立性和异常值</source>
        <translation>Test the selected observed series for trend, change, dependence and outliers</translation>
    </message>
    <message>
        <source>区域分析</source>
        <translation>Regional analysis</translation>
    </message>
    <message>
        <source>多站区域频率分析（指标洪水法，L-矩）：不和谐性、均匀性、拟合优度和增长曲线</source>
        <translation>Regional frequency analysis of many stations (index flood, L-moments): discordancy, heterogeneity, goodness of fit and growth curve</translation>
    </message>
    <message>
        <source>区域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>拟合景观</source>
        <translation>Fit Landscape</translation>
    </message>
    <message>
        <source>适线准则在 Cv × Cs/Cv 上的分布：数据是否确定了偏态</source>
        <translation>The fitting criterion over Cv × Cs/Cv: do the data determine the skew?</translation>
    </message>
    <message>
        <source>拟合景观需要曲线所属的观测系列：这条曲线没有关联的系列。</source>
        <translation>The fit landscape needs the observed series the curve belongs to: this curve has none.</translation>
    </message>
    <message>
        <source>无法计算拟合景观：%1</source>
        <translation>The fit landscape cannot be computed: %1</translation>
    </message>
    <message>
        <source>当前置信区间为解析法，没有各次抽样的拟合可画。</source>
        <translation>The band shown is analytic: it has no replicate fits to draw.</translation>
    </message>
    <message>
        <source>显示自助法置信区间后，其各次抽样的拟合画为点云。</source>
        <translation>With a bootstrap band shown, the fits of its replicates are drawn as a cloud.</translation>
    </message>
    <message>
        <source>拟合景观的计算已停止。</source>
        <translation>The fit landscape was stopped.</translation>
    </message>
    <message>
        <source>关联 .hfrq 文件</source>
        <translation>Associate .hfrq Files</translation>
    </message>
    <message>
        <source>让文件管理器用本程序打开成果文件（仅当前用户；随软件包安装时不需要）</source>
        <translation>Let the file manager open result documents with this program (for this user only; not needed when installed from the package)</translation>
    </message>
    <message>
        <source>已为当前用户关联 .hfrq 文件：文件管理器将用本程序（%1）打开成果文件。</source>
        <translation>.hfrq files are now associated for this user: the file manager opens result documents with this program (%1).</translation>
    </message>
    <message>
        <source>本程序已为所有用户安装（%1），.hfrq 文件已由安装包关联，无需再为当前用户关联。</source>
        <translation>The program is installed for every user (%1): the package associates .hfrq files, so no association for this user is needed.</translation>
    </message>
    <message>
        <source>当前用户的 .hfrq 文件关联来自更新的版本，保持不变。</source>
        <translation>This user&apos;s association of .hfrq files comes from a newer version and was left as it is.</translation>
    </message>
    <message>
        <source>无法为当前用户关联 .hfrq 文件：%1 不可写。</source>
        <translation>.hfrq files could not be associated for this user: %1 cannot be written.</translation>
    </message>
</context>
<context>
    <name>tarn::TTarnChart</name>
    <message>
        <source>Tarn 水文频率分析</source>
        <translation>Tarn Hydrological Frequency Analysis</translation>
    </message>
    <message>
        <source>水文频率分析曲线图</source>
        <translation>Hydrological frequency curve</translation>
    </message>
    <message>
        <source>频率(%)</source>
        <translation>Exceedance probability (%)</translation>
    </message>
    <message>
        <source>流量(m³/s)</source>
        <translation>Discharge (m³/s)</translation>
    </message>
    <message>
        <source>重现期 T(年)</source>
        <translation>Return period T (years)</translation>
    </message>
    <message>
        <source>放大(&amp;I)</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>缩小(&amp;O)</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>撤销缩放(&amp;U)</source>
        <translation>&amp;Undo Zoom</translation>
    </message>
    <message>
        <source>显示图例(&amp;L)</source>
        <translation>Show &amp;Legend</translation>
    </message>
    <message>
        <source>值: %1
P: %2%
T: %3年</source>
        <translation>Value: %1
P: %2%
T: %3 years</translation>
    </message>
    <message>
        <source>
历史特大洪水(第%1组)</source>
        <translation>
Historical flood (group %1)</translation>
    </message>
    <message>
        <source>%1 % 置信区间，解析法</source>
        <translation>%1 % band, analytic</translation>
    </message>
    <message>
        <source>%1 % 置信区间，自助法</source>
        <translation>%1 % band, bootstrap</translation>
    </message>
</context>
<context>
    <name>tarn::TTipPanel</name>
    <message>
        <source>提示:</source>
        <translation>Tip: </translation>
    </message>
</context>
<context>
    <name>tarn::TableCopy</name>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
</context>
<context>
    <name>tarn::TdlgAskSourceSeries</name>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>年份</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>系列</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>经验频率(%)</source>
        <translation>Empirical P (%)</translation>
    </message>
    <message>
        <source>权重</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>原始系列标题：</source>
        <translation>Title of the observed series:</translation>
    </message>
    <message>
        <source>经验频率计算(&amp;P)</source>
        <translation>Com&amp;pute frequencies</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>频率曲线线型:</source>
        <translation>Curve type:</translation>
    </message>
    <message>
        <source>经验频率公式:</source>
        <translation>Plotting position:</translation>
    </message>
    <message>
        <source>第%1行“%2”列的“%3”不是有效的%4。</source>
        <translation>&quot;%3&quot; in row %1 of the column &quot;%2&quot; is not a valid %4.</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>number</translation>
    </message>
    <message>
        <source>整数</source>
        <translation>whole number</translation>
    </message>
    <message>
        <source>第%1行“%2”列：%3。</source>
        <translation>Row %1, column &quot;%2&quot;: %3.</translation>
    </message>
    <message>
        <source>没有系列值：请在“系列*”列从第1行起输入数据。</source>
        <translation>There are no values: enter the series in the column &quot;Value*&quot; from row 1 on.</translation>
    </message>
    <message>
        <source>系列值太少：计算统计参数至少需要2个值。</source>
        <translation>Too few values: the statistics need at least 2 values.</translation>
    </message>
    <message>
        <source>各系列值全部相等（或差别小到舍入误差以内），离差系数为0，无法计算统计参数和频率曲线。</source>
        <translation>All values are equal (or differ by no more than rounding): the coefficient of variation is 0 and neither the statistics nor a frequency curve can be computed.</translation>
    </message>
    <message>
        <source>系列值过大，统计参数的计算溢出：请换用较大的单位。</source>
        <translation>The values are too large and the statistics overflow: use a larger unit.</translation>
    </message>
    <message>
        <source>第%1行“系列*”列的值必须大于0（对数P-Ⅲ型分布要用对数的统计量）。</source>
        <translation>The value in row %1 of the column &quot;Value*&quot; must be greater than 0 (the log-P-III distribution uses the statistics of the logarithms).</translation>
    </message>
    <message>
        <source>各值对数的均值为0，对数的离差系数不存在，无法用对数P-Ⅲ型分布：请换用其他单位。</source>
        <translation>The mean of the logarithms is 0, so their coefficient of variation does not exist and the log-P-III distribution cannot be used: use another unit.</translation>
    </message>
    <message>
        <source>系列的统计量无法计算：%1</source>
        <translation>The statistics of the series cannot be computed: %1</translation>
    </message>
    <message>
        <source>第%1行的权重“%2”不是大于或等于0的数值。</source>
        <translation>The weight &quot;%2&quot; in row %1 is not a number greater than or equal to 0.</translation>
    </message>
    <message>
        <source>样本处理:</source>
        <translation>Sample treatment:</translation>
    </message>
    <message>
        <source>统一样本法：特大洪水与实测系列共用一个频率范围；独立样本法：特大洪水在各自考证期内排位，实测系列在实测期内排位（年份列须为年份）；Hirsch-Stedinger法：各组门槛值的超过概率由个数估计</source>
        <translation>Unified sample: the surveyed floods and the record share one probability range; independent samples: the surveyed floods are ranked within their own survey periods and the record within itself (the labels must be years); Hirsch–Stedinger: each group&apos;s threshold is exceeded with the probability its counts give</translation>
    </message>
    <message>
        <source>%1无法用于这个系列：%2</source>
        <translation>%1 cannot rank this series: %2</translation>
    </message>
    <message>
        <source>系列的均值不是正数，无法计算统计参数和频率曲线：频率曲线要求均值大于0。</source>
        <translation>The mean of the values is not positive: frequency curves need a positive mean, so neither the statistics nor a curve can be computed.</translation>
    </message>
    <message>
        <source>系列值围绕0分布，均值比均方差小三个数量级以上，离差系数没有意义，无法计算统计参数和频率曲线。</source>
        <translation>The values scatter around 0: their mean is more than a thousand times smaller than their standard deviation, so the coefficient of variation would be meaningless and neither the statistics nor a curve can be computed.</translation>
    </message>
    <message>
        <source>已粘贴 %1 行（第 %2 至 %3 行）</source>
        <translation>Pasted %1 rows (rows %2 to %3)</translation>
    </message>
    <message>
        <source>，首行是标题，未粘贴</source>
        <translation>; the first line was a heading and was left out</translation>
    </message>
    <message>
        <source>；下面还有 %1 行原有数据，请确认是否保留</source>
        <translation>; %1 rows below still hold earlier values: check whether they belong</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>第%1行有年份“%2”而没有数值。</source>
        <translation>Row %1 has the year “%2” but no value.</translation>
    </message>
    <message>
        <source>导入CSV(&amp;I)…</source>
        <translation>&amp;Import CSV…</translation>
    </message>
    <message>
        <source>读入一个CSV文件的年份和数值（“年份,数值”或一列数值，可有标题行），替换表中的系列值；考证期各列不变</source>
        <translation>Reads the years and values of a CSV file (“year,value” or one column of values, with or without a heading line) in place of the sheet’s values; the survey columns stay</translation>
    </message>
    <message>
        <source>导入CSV</source>
        <translation>Import CSV</translation>
    </message>
    <message>
        <source>CSV文件 (*.csv *.txt);;所有文件 (*)</source>
        <translation>CSV files (*.csv *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>（另有 %1 处错误）</source>
        <translation> (and %1 more errors)</translation>
    </message>
    <message>
        <source>未导入：%1</source>
        <translation>Not imported: %1</translation>
    </message>
    <message>
        <source>未导入：%1 中没有数值。</source>
        <translation>Not imported: %1 holds no values.</translation>
    </message>
    <message>
        <source>已从 %1 导入 %2 个数值。</source>
        <translation>Imported %2 values from %1.</translation>
    </message>
</context>
<context>
    <name>tarn::TdlgCompareCurves</name>
    <message>
        <source>比较曲线 - %1</source>
        <translation>Compare Curves - %1</translation>
    </message>
    <message>
        <source>线型</source>
        <translation>Curve type</translation>
    </message>
    <message>
        <source>方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>无值 - %1</source>
        <translation>No value - %1</translation>
    </message>
    <message>
        <source>添加曲线(&amp;A)</source>
        <translation>&amp;Add Curve</translation>
    </message>
    <message>
        <source>复制表格(&amp;C)</source>
        <translation>&amp;Copy Table</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>无法拟合：%1</source>
        <translation>No fit: %1</translation>
    </message>
    <message>
        <source>%1种线型 × %2种方法，%3个组合得到曲线。点击列标题排序；选中一行后“添加曲线”把它加到图中，与本系列关联。</source>
        <translation>%1 curve types × %2 methods: %3 combinations gave a curve. Click a column heading to sort; select a row and &quot;Add Curve&quot; puts it on the chart, linked to this series.</translation>
    </message>
</context>
<context>
    <name>tarn::TdlgLandscape</name>
    <message>
        <source>拟合景观</source>
        <translation>Fit Landscape</translation>
    </message>
    <message>
        <source>各点取最优 Ex（较慢）</source>
        <translation>Best Ex at each point (slower)</translation>
    </message>
    <message>
        <source>不勾选时在拟合的 Ex 处计算；勾选时每个 Cv、Cs/Cv 取使准则最小的 Ex</source>
        <translation>Unticked: computed at the fitted Ex; ticked: at each Cv, Cs/Cv the Ex with the least criterion</translation>
    </message>
    <message>
        <source>保存图片(&amp;P)…</source>
        <translation>Save &amp;Picture…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在计算拟合景观…</source>
        <translation>Computing the fit landscape…</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>拟合景观的计算已停止。</source>
        <translation>The fit landscape was stopped.</translation>
    </message>
    <message>
        <source>无法计算拟合景观：%1</source>
        <translation>The fit landscape cannot be computed: %1</translation>
    </message>
    <message>
        <source>圆点为自助法 %1 次抽样的拟合。</source>
        <translation>The dots are the fits of %1 bootstrap replicates.</translation>
    </message>
    <message>
        <source>%1 × %2 个点；准则在最小值 %3 倍以内的点占有值点的 %4 %。星号为当前曲线，圆圈为网格上准则最小处，虚线为搜索范围。%5</source>
        <translation>%1 × %2 points; %4 % of the points with a value lie within %3 times the least criterion. The star is the current curve, the circle the least criterion on the grid, the dashed line the search range. %5</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>图片未能保存到 %1
%2</source>
        <translation>The picture could not be saved to %1
%2</translation>
    </message>
</context>
<context>
    <name>tarn::TdlgQueryMatchLine</name>
    <message>
        <source>频率(%)*</source>
        <translation>P (%)*</translation>
    </message>
    <message>
        <source>-&gt;设计值</source>
        <translation>-&gt; Design value</translation>
    </message>
    <message>
        <source>设计值*</source>
        <translation>Design value*</translation>
    </message>
    <message>
        <source>-&gt;频率(%)</source>
        <translation>-&gt; P (%)</translation>
    </message>
    <message>
        <source>进行计算(&amp;P)</source>
        <translation>Com&amp;pute</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>第%1行“%2”列的“%3”</source>
        <translation>&quot;%3&quot; in row %1 of the column &quot;%2&quot;</translation>
    </message>
    <message>
        <source>以下单元格不是数字，未计算：%1</source>
        <translation>These cells are not numbers and were not computed: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>-&gt;下限(%1 %)</source>
        <translation>-&gt; Lower (%1 %)</translation>
    </message>
    <message>
        <source>-&gt;上限(%1 %)</source>
        <translation>-&gt; Upper (%1 %)</translation>
    </message>
</context>
<context>
    <name>tarn::TdlgRegion</name>
    <message>
        <source>可以认为均匀</source>
        <translation>acceptably homogeneous</translation>
    </message>
    <message>
        <source>可能不均匀</source>
        <translation>possibly heterogeneous</translation>
    </message>
    <message>
        <source>肯定不均匀</source>
        <translation>definitely heterogeneous</translation>
    </message>
    <message>
        <source>t4 的下界（任何分布）</source>
        <translation>Lower bound of t4 (any distribution)</translation>
    </message>
    <message>
        <source>区域分析（L-矩法）</source>
        <translation>Regional analysis (L-moments)</translation>
    </message>
    <message>
        <source>长表 CSV（station,label,value）、每站一个 CSV 文件的文件夹，或站点统计表 name,n,mean,t,t3,t4[,t5]</source>
        <translation>A long CSV (station,label,value), a folder with one CSV file per station, or a table of site summaries name,n,mean,t,t3,t4[,t5]</translation>
    </message>
    <message>
        <source>打开文件(&amp;F)...</source>
        <translation>Open &amp;file...</translation>
    </message>
    <message>
        <source>打开文件夹(&amp;D)...</source>
        <translation>Open fol&amp;der...</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>自动（|Z| 最小）</source>
        <translation>Automatic (least |Z|)</translation>
    </message>
    <message>
        <source>全部站点（或以逗号分隔的站名）</source>
        <translation>All sites (or station names separated by commas)</translation>
    </message>
    <message>
        <source>计算(&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <source>分布</source>
        <translation>Distribution</translation>
    </message>
    <message>
        <source>模拟次数</source>
        <translation>Simulations</translation>
    </message>
    <message>
        <source>种子</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>误差界水平</source>
        <translation>Bounds level</translation>
    </message>
    <message>
        <source>站间相关</source>
        <translation>Intersite correlation</translation>
    </message>
    <message>
        <source>站点</source>
        <translation>Sites</translation>
    </message>
    <message>
        <source>L-矩比图</source>
        <translation>L-moment ratio diagram</translation>
    </message>
    <message>
        <source>增长曲线</source>
        <translation>Growth curve</translation>
    </message>
    <message>
        <source>均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>不和谐</source>
        <translation>discordant</translation>
    </message>
    <message>
        <source>不和谐性</source>
        <translation>Discordancy</translation>
    </message>
    <message>
        <source>均匀性指标</source>
        <translation>Heterogeneity measure</translation>
    </message>
    <message>
        <source>实测 V</source>
        <translation>Observed V</translation>
    </message>
    <message>
        <source>模拟 V 均值</source>
        <translation>Simulated V mean</translation>
    </message>
    <message>
        <source>模拟 V 标准差</source>
        <translation>Simulated V s.d.</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>分布的 t4</source>
        <translation>t4 of the distribution</translation>
    </message>
    <message>
        <source>|Z| ≤ 1.64</source>
        <translation>|Z| ≤ 1.64</translation>
    </message>
    <message>
        <source>均匀性与拟合优度</source>
        <translation>Heterogeneity and fit</translation>
    </message>
    <message>
        <source>频率 P(%)</source>
        <translation>Frequency P (%)</translation>
    </message>
    <message>
        <source>重现期 T(年)</source>
        <translation>Return period T (years)</translation>
    </message>
    <message>
        <source>增长因子</source>
        <translation>Growth factor</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper</translation>
    </message>
    <message>
        <source>均方根误差(%)</source>
        <translation>RMSE (%)</translation>
    </message>
    <message>
        <source>增长曲线表</source>
        <translation>Growth curve table</translation>
    </message>
    <message>
        <source>P = %1%</source>
        <translation>P = %1%</translation>
    </message>
    <message>
        <source>站点分位数</source>
        <translation>Site quantiles</translation>
    </message>
    <message>
        <source>保存为图片</source>
        <translation>Save as Picture</translation>
    </message>
    <message>
        <source>把前面的图（L-矩比图或增长曲线）保存为图片</source>
        <translation>Save the chart in front (the L-moment ratio diagram or the growth curve) as a picture</translation>
    </message>
    <message>
        <source>打印(&amp;P)</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>打印前面的图（L-矩比图或增长曲线）</source>
        <translation>Print the chart in front (the L-moment ratio diagram or the growth curve)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开区域</source>
        <translation>Open a region</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv *.txt);;所有文件 (*)</source>
        <translation>CSV files (*.csv *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>打开区域：每站一个 CSV 文件的文件夹</source>
        <translation>Open a region: a folder with one CSV file per station</translation>
    </message>
    <message>
        <source>无法分析该区域：%1</source>
        <translation>The region cannot be analysed: %1</translation>
    </message>
    <message>
        <source>正在分析：读取站点，模拟 %1 个区域……</source>
        <translation>Analysing: reading the sites, simulating %1 regions...</translation>
    </message>
    <message>
        <source>两参数分布：E 指数，G 耿贝尔，L 逻辑，N 正态，U 均匀</source>
        <translation>Two-parameter distributions: E exponential, G Gumbel, L logistic, N normal, U uniform</translation>
    </message>
    <message>
        <source>区域增长曲线</source>
        <translation>Regional growth curve</translation>
    </message>
    <message>
        <source>%1：%2 个站点，%3 站年；%4 个模拟区域，种子 %5</source>
        <translation>%1: %2 sites, %3 station-years; %4 simulated regions, seed %5</translation>
    </message>
    <message>
        <source>此增长曲线不宜采用：%1</source>
        <translation>Do not rely on this growth curve: %1</translation>
    </message>
    <message>
        <source>注意：%1</source>
        <translation>Note: %1</translation>
    </message>
    <message>
        <source>区域加权平均（按记录长度）：t = %1，t3 = %2，t4 = %3</source>
        <translation>Regional average (weighted by record length): t = %1, t3 = %2, t4 = %3</translation>
    </message>
    <message>
        <source>，t5 = %1</source>
        <translation>, t5 = %1</translation>
    </message>
    <message>
        <source>%1 个站点的不和谐性临界值 %2；不和谐站点：%3。
%4</source>
        <translation>Critical value of discordancy for %1 sites: %2; discordant sites: %3.
%4</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>L-矩比图：%1 个站点</source>
        <translation>L-moment ratio diagram: %1 sites</translation>
    </message>
    <message>
        <source>H1（L-变差系数）</source>
        <translation>H1 (L-CV)</translation>
    </message>
    <message>
        <source>H2（L-变差系数与 L-偏度）</source>
        <translation>H2 (L-CV and L-skewness)</translation>
    </message>
    <message>
        <source>H3（L-偏度与 L-峰度）</source>
        <translation>H3 (L-skewness and L-kurtosis)</translation>
    </message>
    <message>
        <source>ξ = %1，α = %2，k = %3，h = %4</source>
        <translation>ξ = %1, α = %2, k = %3, h = %4</translation>
    </message>
    <message>
        <source>kappa 分布无法拟合区域平均 L-矩（%1），%2 个区域模拟自广义逻辑分布 %3。H &lt; 1 可以认为均匀，1 ≤ H &lt; 2 可能不均匀，H ≥ 2 肯定不均匀。</source>
        <translation>The kappa distribution cannot be fitted to the regional average L-moments (%1); %2 regions simulated from the generalised logistic distribution %3. H &lt; 1 acceptably homogeneous, 1 ≤ H &lt; 2 possibly heterogeneous, H ≥ 2 definitely heterogeneous.</translation>
    </message>
    <message>
        <source>%1 个区域模拟自 kappa 分布 %2。H &lt; 1 可以认为均匀，1 ≤ H &lt; 2 可能不均匀，H ≥ 2 肯定不均匀。</source>
        <translation>%1 regions simulated from the kappa distribution %2. H &lt; 1 acceptably homogeneous, 1 ≤ H &lt; 2 possibly heterogeneous, H ≥ 2 definitely heterogeneous.</translation>
    </message>
    <message>
        <source>可接受</source>
        <translation>acceptable</translation>
    </message>
    <message>
        <source>无此分布：%1</source>
        <translation>no such distribution: %1</translation>
    </message>
    <message>
        <source>← 采用</source>
        <translation>← used</translation>
    </message>
    <message>
        <source>|Z| ≤ 1.64 的分布可接受；区域 t4 = %1，t4 的偏差 %2，标准差 %3。%4</source>
        <translation>A distribution with |Z| ≤ 1.64 is acceptable; regional t4 = %1, bias of t4 %2, standard deviation %3. %4</translation>
    </message>
    <message>
        <source>增长曲线采用所选的分布。</source>
        <translation>The growth curve is of the chosen distribution.</translation>
    </message>
    <message>
        <source>未指定分布时增长曲线采用 |Z| 最小的分布。</source>
        <translation>With no distribution chosen, the growth curve is of the one with the least |Z|.</translation>
    </message>
    <message>
        <source>%1（指标洪水 = 1）：位置 %2，尺度 %3，形状 %4。%5 % 误差界，来自 %6 个模拟区域，站间相关 %7。</source>
        <translation>%1 (index flood = 1): location %2, scale %3, shape %4. %5 % error bounds from %6 simulated regions, intersite correlation %7.</translation>
    </message>
    <message>
        <source>增长曲线 %1</source>
        <translation>Growth curve %1</translation>
    </message>
    <message>
        <source>%1 % 误差界</source>
        <translation>%1 % error bounds</translation>
    </message>
    <message>
        <source>区域增长曲线 %1（%2 个站点）</source>
        <translation>Regional growth curve %1 (%2 sites)</translation>
    </message>
</context>
</TS>
